;; The start function is an import itself: it is called like any other.
(module
  (import "pelto" "ui_close" (func $close))
  (memory (export "memory") 1)
  (start $close)
  (func (export "brendosta_run") (param i32) (result i32) (i32.const 0)))
