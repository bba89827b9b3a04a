# 100,000 turns of Copy, Pos, Insert and concatenation.
total = 0
t = ""
for i in range(1, 100001):
    s = "abc" + str(i) + "xyz"
    p = s.find("xyz") + 1
    c = s[1:1 + p - 2]
    t = c[:1] + "-" + c[1:]
    total = total + len(t)
print(str(total) + " " + t)
