;; Shows its input as its panel; a refused panel's reason becomes the output.
(module
  (import "pelto" "reply_read" (func $reply_read (param i32 i32) (result i32)))
  (import "pelto" "ui_show" (func $ui_show (param i32 i32) (result i32)))
  (import "pelto" "set_output" (func $set_output (param i32 i32)))
  (memory (export "memory") 1)
  (func (export "brendosta_run") (param $len i32) (result i32) (local $n i32)
    (drop (call $reply_read (i32.const 0) (local.get $len)))
    (if (call $ui_show (i32.const 0) (local.get $len))
      (then
        (local.set $n (call $reply_read (i32.const 32768) (i32.const 32768)))
        (call $set_output (i32.const 32768) (local.get $n))))
    (i32.const 0)))
