/*
 * Keeps the wording of the importers' value-carrying notes as compile-time string views, with a
 * name in braces where each value goes. The same constant serves the code that makes a note and
 * the code that recognises it, so a changed word, backtick or placeholder name changes both at
 * once. The constants stand first and are then gathered into one table at the end, which is what a
 * note is compared with.
 */
#pragma once
// The importers' notes that carry a value (a depth, a count, a layer type, a filter's name), as patterns
// with named placeholders filled where the note is made. The interface matches a note against them to
// show its fixed text in the user's language with the values put back; the notes themselves stay English.
// A pattern missing from kImportNotePatterns is never matched, so each one defined here is listed there.

#include <string_view>

#include "base/interface_text.h"

namespace brendosta::format {

using base::interface_text;

inline constexpr std::string_view kNoteNestedTooDeep =
    interface_text("layers nested deeper than {levels} levels were skipped");
// With a count of 500 this reads "the file has more than 500 layers; the rest were skipped". The
// two connector patterns further down open with the same words, so only the text after the
// semicolon tells the three apart.
inline constexpr std::string_view kNoteTooManyLayers =
    interface_text("the file has more than {count} layers; the rest were skipped");
inline constexpr std::string_view kNoteChildrenSkipped =
    interface_text("children of {type} layers were skipped");
inline constexpr std::string_view kNoteLayersUnsupported =
    interface_text("{type} layers are not supported and were skipped");
inline constexpr std::string_view kNotePaintsUnsupported =
    interface_text("{type} paints are not supported and were skipped");
inline constexpr std::string_view kNoteEffectsUnsupported =
    interface_text("{type} effects are not supported and were skipped");
inline constexpr std::string_view kNoteMalformedImageFilter =
    interface_text("malformed image filter `{filter}` was skipped");
inline constexpr std::string_view kNoteUnsupportedImageFilter =
    interface_text("nonzero unsupported image filter `{filter}` was skipped");
inline constexpr std::string_view kNoteImportAsFrames =
    interface_text("{type} layers import as frames with their text");
inline constexpr std::string_view kNoteImportAsVectors = interface_text("{type} layers import as vectors");
inline constexpr std::string_view kNoteReferencesTooDeep =
    interface_text("component references below {levels} layer levels were skipped");
inline constexpr std::string_view kNoteReferenceScanLimit =
    interface_text("the component reference scan reached the {count}-layer limit");
inline constexpr std::string_view kNoteLibraryTooDeep =
    interface_text("internal library branches deeper than {levels} levels were skipped");
inline constexpr std::string_view kNoteLibraryScanLimit = interface_text(
    "the internal library scan reached the {count}-layer limit; the remaining branches were skipped");
inline constexpr std::string_view kNotePrototypeActionsLater =
    interface_text("{kind} prototype actions are not imported from .fig files yet");
// {property} stands bare here, while the two later bound-variable patterns put it in backticks.
// The backticks are part of the fixed text a note has to match.
inline constexpr std::string_view kNoteBoundVariablesLater =
    interface_text("variables bound to {property} are not imported from .fig files yet");
inline constexpr std::string_view kNoteConnectorChildrenBudget =
    interface_text("the file has more than {count} layers; connector snapshot children were skipped");
inline constexpr std::string_view kNoteConnectorBackgroundBudget =
    interface_text("the file has more than {count} layers; connector label background was skipped");
inline constexpr std::string_view kNoteBoundVariableNoPaint =
    interface_text("variables bound to `{property}` were skipped: the layer has none");
inline constexpr std::string_view kNoteBoundVariableUnsupported =
    interface_text("variables bound to `{property}` are not supported and were skipped");
// This pattern and the next both begin with "{count} image fill(s)" and end with "show a grey
// placeholder"; the words between them are what separates a missing image from one over the limit.
inline constexpr std::string_view kNoteFigMissingImages =
    interface_text("{count} image fill(s) whose image isn't in the file show a grey placeholder");
// Only the number of images is a placeholder. The 4 GiB is fixed text, so a different byte limit
// needs a different pattern.
inline constexpr std::string_view kNoteImagesBeyondLimit = interface_text(
    "{count} image fill(s) beyond the {limit} images or 4 GiB of images a document holds show a grey "
    "placeholder");
inline constexpr std::string_view kNoteUnresolvedSourceLinks =
    interface_text("{count} .fig instance source link(s) could not be resolved and were left unlinked");

// The array takes its length from the initialiser, so adding an entry needs no count changed
// elsewhere. Being inline, it is one table shared by all sources that include the header.
inline constexpr std::string_view kImportNotePatterns[] = {
    kNoteNestedTooDeep,           kNoteTooManyLayers,
    kNoteChildrenSkipped,         kNoteLayersUnsupported,
    kNotePaintsUnsupported,       kNoteEffectsUnsupported,
    kNoteMalformedImageFilter,    kNoteUnsupportedImageFilter,
    kNoteImportAsFrames,          kNoteImportAsVectors,
    kNoteReferencesTooDeep,       kNoteReferenceScanLimit,
    kNoteLibraryTooDeep,          kNoteLibraryScanLimit,
    kNotePrototypeActionsLater,   kNoteBoundVariablesLater,
    kNoteConnectorChildrenBudget, kNoteConnectorBackgroundBudget,
    kNoteBoundVariableNoPaint,    kNoteBoundVariableUnsupported,
    kNoteFigMissingImages,        kNoteImagesBeyondLimit,
    kNoteUnresolvedSourceLinks,
};

}  // namespace brendosta::format
