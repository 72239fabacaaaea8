;; The engine-served functions in turn: call with blank params, selection, notify, log, the settings,
;; then a panel shown, refused and closed, and the last reply as the output.
(module
  (import "pelto" "call" (func $call (param i32 i32 i32 i32) (result i32)))
  (import "pelto" "selection" (func $selection (result i32)))
  (import "pelto" "reply_len" (func $reply_len (result i32)))
  (import "pelto" "reply_read" (func $reply_read (param i32 i32) (result i32)))
  (import "pelto" "log" (func $log (param i32 i32)))
  (import "pelto" "notify" (func $notify (param i32 i32)))
  (import "pelto" "set_output" (func $set_output (param i32 i32)))
  (import "pelto" "ui_show" (func $ui_show (param i32 i32) (result i32)))
  (import "pelto" "ui_close" (func $ui_close))
  (import "pelto" "setting_get" (func $setting_get (param i32 i32) (result i32)))
  (import "pelto" "setting_set" (func $setting_set (param i32 i32 i32 i32) (result i32)))
  (import "pelto" "setting_delete" (func $setting_delete (param i32 i32)))
  (memory (export "memory") 1)
  (data (i32.const 0) "node.get")                          ;; 8
  (data (i32.const 16) "   ")                              ;; 3
  (data (i32.const 32) "a line")                           ;; 6
  (data (i32.const 48) "hi\tthere")                        ;; 8
  (data (i32.const 64) "k")                                ;; 1
  (data (i32.const 72) "{\22v\22:1}")                      ;; 7
  (data (i32.const 96) "{\22title\22:\22T\22,\22controls\22:[{\22name\22:\22a\22}]}")  ;; 39
  (data (i32.const 160) "{\22controls\22:[{\22name\22:\22a\22},{\22name\22:\22a\22}]}")  ;; 40
  (func $out (local $n i32)
    (local.set $n (call $reply_read (i32.const 1024) (call $reply_len)))
    (call $set_output (i32.const 1024) (local.get $n)))
  (func (export "brendosta_run") (param $len i32) (result i32)
    (if (call $call (i32.const 0) (i32.const 8) (i32.const 16) (i32.const 3)) (then (return (i32.const 10))))
    (if (i32.ne (call $selection) (i32.const 5)) (then (return (i32.const 11))))
    (call $notify (i32.const 48) (i32.const 8))
    (call $log (i32.const 32) (i32.const 6))
    (if (i32.ne (call $setting_get (i32.const 64) (i32.const 1)) (i32.const 1)) (then (return (i32.const 12))))
    (if (call $setting_set (i32.const 64) (i32.const 1) (i32.const 72) (i32.const 7)) (then (return (i32.const 13))))
    (if (call $setting_get (i32.const 64) (i32.const 1)) (then (return (i32.const 14))))
    (call $setting_delete (i32.const 64) (i32.const 1))
    (if (call $ui_show (i32.const 96) (i32.const 39)) (then (return (i32.const 15))))
    (if (i32.ne (call $ui_show (i32.const 160) (i32.const 40)) (i32.const 1)) (then (return (i32.const 16))))
    (call $out)
    (if (i32.eq (local.get $len) (i32.const 5)) (then (call $ui_close)))
    (i32.const 0)))
