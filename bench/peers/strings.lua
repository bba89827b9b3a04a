-- 100,000 turns of Copy, Pos, Insert and concatenation.
local total, t = 0, ""
for i = 1, 100000 do
  local s = "abc" .. tostring(i) .. "xyz"
  local p = string.find(s, "xyz", 1, true)
  local c = string.sub(s, 2, 2 + (p - 2) - 1)
  t = string.sub(c, 1, 1) .. "-" .. string.sub(c, 2)
  total = total + #t
end
print(tostring(total) .. " " .. t)
