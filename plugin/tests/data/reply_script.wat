;; Runs its input as a script, one letter a step: c calls test.query, f calls test.fail, s takes the
;; selection, g gets a missing setting, r reads the reply at its reply_len, R reads up to 512 bytes of it
;; without asking its length; each read goes to the output followed by "|".
(module
  (import "pelto" "call" (func $call (param i32 i32 i32 i32) (result i32)))
  (import "pelto" "selection" (func $selection (result i32)))
  (import "pelto" "reply_len" (func $reply_len (result i32)))
  (import "pelto" "reply_read" (func $reply_read (param i32 i32) (result i32)))
  (import "pelto" "set_output" (func $set_output (param i32 i32)))
  (import "pelto" "setting_get" (func $setting_get (param i32 i32) (result i32)))
  (memory (export "memory") 1)
  (data (i32.const 0) "test.query")  ;; 10
  (data (i32.const 16) "test.fail")  ;; 9
  (data (i32.const 32) "k")
  (func $read (param $out i32) (param $cap i32) (result i32)
    (local.set $out (i32.add (local.get $out) (call $reply_read (local.get $out) (local.get $cap))))
    (i32.store8 (local.get $out) (i32.const 124))
    (i32.add (local.get $out) (i32.const 1)))
  (func (export "brendosta_run") (param $len i32) (result i32) (local $i i32) (local $op i32) (local $out i32)
    (drop (call $reply_read (i32.const 256) (local.get $len)))
    (local.set $out (i32.const 1024))
    (block $done
      (loop $next
        (br_if $done (i32.ge_u (local.get $i) (local.get $len)))
        (local.set $op (i32.load8_u (i32.add (i32.const 256) (local.get $i))))
        (local.set $i (i32.add (local.get $i) (i32.const 1)))
        (if (i32.eq (local.get $op) (i32.const 99))
          (then (drop (call $call (i32.const 0) (i32.const 10) (i32.const 0) (i32.const 0)))))
        (if (i32.eq (local.get $op) (i32.const 102))
          (then (drop (call $call (i32.const 16) (i32.const 9) (i32.const 0) (i32.const 0)))))
        (if (i32.eq (local.get $op) (i32.const 115)) (then (drop (call $selection))))
        (if (i32.eq (local.get $op) (i32.const 103))
          (then (drop (call $setting_get (i32.const 32) (i32.const 1)))))
        (if (i32.eq (local.get $op) (i32.const 114))
          (then (local.set $out (call $read (local.get $out) (call $reply_len)))))
        (if (i32.eq (local.get $op) (i32.const 82))
          (then (local.set $out (call $read (local.get $out) (i32.const 512)))))
        (br $next)))
    (call $set_output (i32.const 1024) (i32.sub (local.get $out) (i32.const 1024)))
    (i32.const 0)))
