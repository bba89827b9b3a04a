# Nested loops, 300 x 1,000 turns, with IF and CASE.
a = 0
b = 0
for i in range(1, 301):
    for j in range(1, 1001):
        if (i + j) % 3 == 0:
            a = a + 1
        else:
            b = b + 2
        k = j % 4
        if k == 0:
            a = a + j
        elif k == 1 or k == 2:
            b = b - 1
        else:
            a = a - 1
print(str(a) + " " + str(b))
