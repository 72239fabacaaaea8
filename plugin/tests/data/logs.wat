;; By the input's length: 0 logs one 8192-byte line, 1 one of 8193 bytes, 2 logs 1001 one-byte lines.
(module
  (import "pelto" "log" (func $log (param i32 i32)))
  (memory (export "memory") 1)
  (func (export "brendosta_run") (param $len i32) (result i32)
    (local $i i32)
    (memory.fill (i32.const 0) (i32.const 97) (i32.const 8193))
    (if (i32.eqz (local.get $len)) (then (call $log (i32.const 0) (i32.const 8192)) (return (i32.const 0))))
    (if (i32.eq (local.get $len) (i32.const 1)) (then (call $log (i32.const 0) (i32.const 8193)) (return (i32.const 0))))
    (loop $l
      (call $log (i32.const 0) (i32.const 1))
      (local.set $i (i32.add (local.get $i) (i32.const 1)))
      (br_if $l (i32.lt_u (local.get $i) (i32.const 1001))))
    (i32.const 0)))
