// A plug-in in C: the input upper-cased as the output.
#define IMPORT(name) __attribute__((import_module("pelto"), import_name(name)))

IMPORT("reply_len") int reply_len(void);
IMPORT("reply_read") int reply_read(char* dst, int capacity);
IMPORT("set_output") void set_output(const char* text, int len);

static char buffer[65536];

__attribute__((export_name("brendosta_run"))) int brendosta_run(int input_len) {
    // Asking for no more than the buffer's 65536 bytes keeps the read in bounds.
    int n = reply_read(buffer, input_len < (int)sizeof buffer ? input_len : (int)sizeof buffer);
    for (int i = 0; i < n; ++i) {
        // Bytes from 0x80 up fall outside the range, signed or not, so multi-byte UTF-8 text
        // passes through unchanged.
        if (buffer[i] >= 'a' && buffer[i] <= 'z') buffer[i] = (char)(buffer[i] - 'a' + 'A');
    }
    set_output(buffer, n);
    return reply_len() == input_len ? 0 : 1;
}
