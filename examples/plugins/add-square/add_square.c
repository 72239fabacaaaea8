// An example plug-in: its command "add" creates a square of the `size` parameter (100 by default) and
// answers with the reply of the engine's `node.create`.
//
// Build (Debian's clang and lld):
//   clang --target=wasm32 -O2 -nostdlib -Wl,--no-entry add_square.c -o add-square.wasm

// The host functions live in the import module "pelto".
#define IMPORT(name) __attribute__((import_module("pelto"), import_name(name)))
#define EXPORT(name) __attribute__((export_name(name)))

// Runs an engine command with JSON parameters: 0 done, 1 refused or failed. The reply (the command's
// JSON result, or the refusal's text) is then read with reply_read (reply_len gives its length).
IMPORT("call") int call(const char* id, int id_len, const char* params, int params_len);
IMPORT("reply_read") int reply_read(char* dst, int capacity);
IMPORT("log") void log_line(const char* text, int len);
IMPORT("set_output") void set_output(const char* text, int len);

#define CAP 65536
static char input[CAP];
static char params[256];
static char reply[CAP];

static int append(char* dst, int at, const char* text) {
    for (int i = 0; text[i] && at < (int)sizeof params - 1; ++i)
        dst[at++] = text[i];
    dst[at] = '\0';
    return at;
}

static int append_number(char* dst, int at, int v) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n > 0 && at < (int)sizeof params - 1)
        dst[at++] = digits[--n];
    dst[at] = '\0';
    return at;
}

// The number after the first `"size":` of the input (whole part only), or `fallback`.
static int size_param(const char* text, int n, int fallback) {
    static const char key[] = "\"size\":";
    for (int i = 0; i + 7 <= n; ++i) {
        int k = 0;
        while (k < 7 && text[i + k] == key[k])
            ++k;
        if (k < 7) continue;
        int at = i + 7, v = 0, digits = 0;
        while (at < n && text[at] == ' ')
            ++at;
        while (at < n && text[at] >= '0' && text[at] <= '9' && v < 100000) {
            v = v * 10 + (text[at++] - '0');
            ++digits;
        }
        return digits > 0 && v > 0 ? v : fallback;
    }
    return fallback;
}

// Called for every run with the length of its input: the JSON text
// {"api", "command", "params", "selection", …}, read as the first reply. 0 is success.
EXPORT("brendosta_run") int brendosta_run(int input_len) {
    const int n = reply_read(input, input_len < CAP ? input_len : CAP);
    const int size = size_param(input, n, 100);

    int at = append(params, 0, "{\"type\":\"rectangle\",\"width\":");
    at = append_number(params, at, size);
    at = append(params, at, ",\"height\":");
    at = append_number(params, at, size);
    at = append(params, at, "}");
    const int status = call("node.create", 11, params, at);
    const int len = reply_read(reply, CAP);
    if (status != 0) {
        // A failed run's output is its error; the host puts back whatever the run changed.
        set_output(reply, len);
        return 1;
    }
    log_line("created", 7);
    set_output(reply, len);
    return 0;
}
