module demo

go 1.19

require example.com/units v0.0.0

replace example.com/units => ../units
