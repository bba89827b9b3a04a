-- 1,000,000 turns of integer arithmetic, a string built every 1,000th turn.
local n, s = 0, ""
for i = 1, 1000000 do
  n = n + i * 3 % 7
  if i % 1000 == 0 then s = tostring(n) end
end
print(s)
