/*
 * Builds filler prose of an exact length for timing text work. A small integer generator with a
 * fixed seed picks the length of a sentence and then its words from a constant table, and the
 * result is cut to size. No state outlives a call and the arithmetic is unsigned with a fixed
 * width, so a given length yields the same text on every platform.
 */
#pragma once
// A long text for the benchmarks of long text layers: Latin sentences of seven to ten words in one
// paragraph, the same for the same length.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace brendosta::bench {

// Each entry must begin with a lower-case letter, as the capital of a sentence is computed from
// it. Adding or moving a word changes the generated texts.
inline constexpr const char* kLatinWords[] = {"lorem",      "ipsum",        "dolor",
                                              "sit",        "amet",         "consectetur",
                                              "adipiscing", "elit",         "sed",
                                              "do",         "eiusmod",      "tempor",
                                              "incididunt", "ut",           "labore",
                                              "et",         "dolore",       "magna",
                                              "aliqua",     "enim",         "ad",
                                              "minim",      "veniam",       "quis",
                                              "nostrud",    "exercitation", "ullamco",
                                              "laboris",    "nisi",         "aliquip",
                                              "ex",         "ea",           "commodo",
                                              "consequat",  "duis",         "aute",
                                              "irure",      "in",           "reprehenderit",
                                              "voluptate",  "velit",        "esse",
                                              "cillum",     "eu",           "fugiat",
                                              "nulla",      "pariatur",     "excepteur",
                                              "sint",       "occaecat",     "cupidatat",
                                              "non",        "proident",     "sunt",
                                              "culpa",      "qui",          "officia",
                                              "deserunt",   "mollit",       "anim",
                                              "id",         "est",          "laborum",
                                              "curabitur",  "pretium",      "tincidunt",
                                              "lacus",      "nunc",         "viverra",
                                              "imperdiet",  "faucibus",     "praesent",
                                              "ligula"};

// Sentences of seven to ten words, one paragraph, exactly `chars` characters.
inline std::string latin_text(std::size_t chars) {
    std::string text;
    std::uint32_t seed = 7;
    auto next = [&] {
        // The product wraps modulo 2^32. The upper half is returned because the low bits of such a
        // generator repeat after a few steps. From 7 the first call gives 52332, and 52332 % 4 =
        // 0, so the first sentence has 7 words.
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    while (text.size() < chars) {
        const unsigned words = 7 + next() % 4;
        const std::size_t start = text.size();
        for (unsigned w = 0; w < words; ++w) {
            if (w) text += ' ';
            text += kLatinWords[next() % std::size(kLatinWords)];
        }
        text[start] = char(text[start] - 'a' + 'A');
        text += ". ";
    }
    // The loop stops after a whole sentence, so the text is cut back, perhaps inside a word, and
    // its last character becomes the full stop. `chars` must be at least 1, since back() needs a
    // character.
    text.resize(chars);
    text.back() = '.';
    return text;
}

}  // namespace brendosta::bench
