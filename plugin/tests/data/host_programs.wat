;; Host calls among values on the stack, each export taking and giving an i32: run by both engines against
;; the same imports (wasm_diff_test).
(module
  (import "env" "twice" (func $twice (param i32) (result i32)))
  (import "env" "note" (func $note (param i32)))

  ;; A result kept and used.
  (func (export "kept") (param $x i32) (result i32)
    (i32.add (call $twice (local.get $x)) (i32.const 1)))

  ;; Results dropped in a loop, with constant arguments, the values below them left as they were.
  (func (export "dropped") (param $x i32) (result i32) (local $i i32)
    (local.get $x)
    (loop $l
      (drop (call $twice (i32.const 7)))
      (call $note (i32.const 2))
      (local.set $i (i32.add (local.get $i) (i32.const 1)))
      (br_if $l (i32.lt_u (local.get $i) (i32.const 3))))
    (i32.mul (local.get $i))
    (i32.add (i32.const 1000)))

  ;; A drop after a call without a result takes the value under the call's arguments.
  (func (export "under") (param $x i32) (result i32)
    (local.get $x)
    (i32.const 5)
    (call $note (i32.const 9))
    (drop)
    (i32.add (i32.const 100))))
