#include "mcp/reply_line.h"

#include <algorithm>

#include "base/base64.h"
#include "json/print.h"
#include "json/writer.h"

namespace brendosta::mcp {

ReplyLine reply_line(const Json& reply, const EncodedPart& part) {
    const Json* target = nullptr;
    if (part.bytes) {
        const Json::json_pointer pointer(part.pointer);
        if (reply.contains(pointer)) target = &reply.at(pointer);
    }
    if (!target || !target->is_string() || part.offset > target->get_ref<const std::string&>().size())
        return ReplyLine(json::json_to_compact_text(reply));
    std::size_t start = 0;
    ReplyLine line(json::json_to_compact_text(reply, *target, start));
    // Escaping goes byte by byte, so the escaped head is a prefix of the escaped string.
    std::string head;
    json::append_escaped_json(head,
                              std::string_view(target->get_ref<const std::string&>()).substr(0, part.offset));
    line.encoded = part.bytes;
    line.encoded_at = start + head.size() - 1;  // after the opening quote, without the head's closing one
    return line;
}

void EncodedFile::append_text(std::string& out) const {
    if (base64)
        out += *data;
    else
        base::base64_append(out, *data);
}

std::string whole_line(const ReplyLine& line) {
    if (!line.encoded) return line.text;
    std::string out;
    out.reserve(line.text.size() + line.encoded.text_size());
    out.append(line.text, 0, line.encoded_at);
    line.encoded.append_text(out);
    out.append(line.text, line.encoded_at);
    return out;
}

Outcome<void> write_reply_line(const ReplyLine& line,
                               const std::function<Outcome<void>(std::string_view)>& write,
                               const std::function<Outcome<void>(std::string_view)>& write_last,
                               std::size_t chunk_bytes) {
    if (!line.encoded) return write_last(line.text);
    const std::string_view text = line.text;
    if (auto w = write(text.substr(0, line.encoded_at)); !w) return w;
    const std::string_view data = *line.encoded.data;
    const std::size_t step = std::max<std::size_t>(3, chunk_bytes / 3 * 3);
    if (line.encoded.base64) {
        // Already text: written from where it is.
        for (std::size_t at = 0; at < data.size(); at += step / 3 * 4)
            if (auto w = write(data.substr(at, step / 3 * 4)); !w) return w;
        return write_last(text.substr(line.encoded_at));
    }
    std::string piece;
    piece.reserve((std::min(step, data.size()) + 2) / 3 * 4);
    for (std::size_t at = 0; at < data.size(); at += step) {
        piece.clear();
        base::base64_append(piece, data.substr(at, step));
        if (auto w = write(piece); !w) return w;
    }
    return write_last(text.substr(line.encoded_at));
}

}  // namespace brendosta::mcp
