# 1,000,000 turns of integer arithmetic, a string built every 1,000th turn.
n = 0
s = ""
for i in range(1, 1000001):
    n = n + i * 3 % 7
    if i % 1000 == 0:
        s = str(n)
print(s)
