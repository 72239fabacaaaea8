;; Calls `call` once with the four numbers its input gives (little-endian i32s: id pointer and length,
;; parameters pointer and length), over the texts below; a refused call fails the run with status 7.
(module
  (import "pelto" "call" (func $call (param i32 i32 i32 i32) (result i32)))
  (import "pelto" "reply_read" (func $reply_read (param i32 i32) (result i32)))
  (memory (export "memory") 1)
  (data (i32.const 64) "node.get")
  (data (i32.const 96) "{\22a\22:\22xx\22}")
  (data (i32.const 128) "{\22a\22:\22\c3\a9\22}")
  (data (i32.const 160) "\ff")
  (data (i32.const 192) "  \09 ")
  (data (i32.const 224) "{\22name\22:\22abcdefghi\22}")
  (func (export "brendosta_run") (param $len i32) (result i32)
    (drop (call $reply_read (i32.const 0) (i32.const 16)))
    (if (call $call (i32.load (i32.const 0)) (i32.load (i32.const 4))
                    (i32.load (i32.const 8)) (i32.load (i32.const 12)))
      (then (return (i32.const 7))))
    (i32.const 0)))
