;; reply_read with capacity 0 must give 0, with a capacity past the reply its length; then, for an input of
;; length 3, a read into the memory's last byte, which is out of bounds.
(module
  (import "pelto" "reply_read" (func $reply_read (param i32 i32) (result i32)))
  (import "pelto" "setting_set" (func $setting_set (param i32 i32 i32 i32) (result i32)))
  (import "pelto" "reply_len" (func $reply_len (result i32)))
  (memory (export "memory") 1)
  (data (i32.const 0) "k1")
  (func (export "brendosta_run") (param $len i32) (result i32)
    (if (call $reply_read (i32.const 16) (i32.const 0)) (then (return (i32.const 10))))
    (if (i32.ne (call $reply_read (i32.const 16) (i32.const 1000)) (local.get $len)) (then (return (i32.const 11))))
    ;; A stored setting leaves the reply as it was.
    (if (call $setting_set (i32.const 0) (i32.const 1) (i32.const 1) (i32.const 1)) (then (return (i32.const 12))))
    (if (i32.ne (call $reply_len) (local.get $len)) (then (return (i32.const 13))))
    (if (i32.eq (local.get $len) (i32.const 3)) (then (drop (call $reply_read (i32.const 65535) (i32.const 3)))))
    (i32.const 0)))
