;; Reads the input and makes it the output; returns 0.
(module
  (import "pelto" "reply_len" (func $reply_len (result i32)))
  (import "pelto" "reply_read" (func $reply_read (param i32 i32) (result i32)))
  (import "pelto" "set_output" (func $set_output (param i32 i32)))
  (memory (export "memory") 2)
  (func (export "brendosta_run") (param $len i32) (result i32)
    (local $n i32)
    (if (i32.ne (call $reply_len) (local.get $len)) (then (return (i32.const 9))))
    (local.set $n (call $reply_read (i32.const 16) (local.get $len)))
    (call $set_output (i32.const 16) (local.get $n))
    (i32.const 0)))
