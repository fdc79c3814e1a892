package 世界
import é "x/é"
