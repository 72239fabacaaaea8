;; Calls reply_len as often as the input is long.
(module
  (import "pelto" "reply_len" (func $reply_len (result i32)))
  (memory (export "memory") 1)
  (func (export "brendosta_run") (param $len i32) (result i32)
    (local $i i32)
    (local.set $i (i32.const 0))
    (loop $l
      (drop (call $reply_len))
      (local.set $i (i32.add (local.get $i) (i32.const 1)))
      (br_if $l (i32.lt_u (local.get $i) (i32.const 100001))))
    (i32.const 0)))
