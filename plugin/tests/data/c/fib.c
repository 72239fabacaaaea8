// A plug-in in C: fib(n) of the input's length, written in decimal as the output, through recursion and
// the C stack in linear memory.
#define IMPORT(name) __attribute__((import_module("pelto"), import_name(name)))

IMPORT("set_output") void set_output(const char* text, int len);

static unsigned fib(unsigned n) {
    return n < 2 ? n : fib(n - 1) + fib(n - 2);
}

__attribute__((export_name("brendosta_run"))) int brendosta_run(int input_len) {
    char digits[16];
    char out[16];
    unsigned v = fib((unsigned)input_len);
    int n = 0;
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    set_output(out, n);
    return 0;
}
