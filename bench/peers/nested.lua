-- Nested loops, 300 x 1,000 turns, with IF and CASE.
local a, b = 0, 0
for i = 1, 300 do
  for j = 1, 1000 do
    if (i + j) % 3 == 0 then a = a + 1 else b = b + 2 end
    local k = j % 4
    if k == 0 then a = a + j
    elseif k == 1 or k == 2 then b = b - 1
    else a = a - 1 end
  end
end
print(tostring(a) .. " " .. tostring(b))
