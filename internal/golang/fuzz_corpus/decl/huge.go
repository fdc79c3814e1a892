package p
const X = 1 << 1000000000
const Y = 1e1000000000
const Z = 0x1p99999999
