/*
 * Works out what the export dialog shows and turns a choice into steps to run, without drawing
 * anything. build_export_dialog gathers layers, planned file names and headings into a model;
 * act_export_dialog takes that model back with the choice and returns steps plus flags for closing
 * and for .fig. A fixed format is chosen by its index in the model's list, so the action must get
 * the model whose rows were shown.
 */
#include "ui/panels/export/export_dialog.h"

#include <set>

#include "engine/cmd/file/export_plan.h"
#include "model/tree.h"
#include "ui/panels/export/export_options.h"
#include "ui/panels/export/export_rows.h"
#include "ui/panels/export/export_section.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

namespace {

// Fields not set here keep the defaults of ExportSetting; the print options are filled in by
// act_export_dialog once a row is picked.
model::ExportSetting fixed(model::ExportFormat format, double scale) {
    model::ExportSetting s;
    s.format = format;
    s.size = model::ExportScale{scale};
    s.suffix.clear();
    return s;
}

}  // namespace

// The order here is the order of the dialog's rows, and ExportFixedChoice::index counts in it.
std::vector<FixedExport> fixed_exports() {
    using F = model::ExportFormat;
    std::vector<FixedExport> out;
    for (const auto& [format, scale] : {std::pair{F::png, 1.0},
                                        {F::png, 2.0},
                                        {F::png, 3.0},
                                        {F::jpg, 2.0},
                                        {F::webp, 2.0},
                                        {F::svg, 1.0},
                                        {F::pdf, 1.0}}) {
        model::ExportSetting s = fixed(format, scale);
        std::string label(export_format_label(format));
        // The label reads s.size, so it must be complete before s is moved into the list.
        if (export_has_size_field(format)) label += " @" + model::format_export_size(s.size);
        out.push_back(FixedExport{std::move(label), std::move(s)});
    }
    return out;
}

// Without a document the layer lists stay empty, but the fixed formats and the one-file heading
// are still filled in, so the dialog can be drawn.
ExportDialogModel build_export_dialog(const model::Document* doc, const std::vector<NodeId>& selection,
                                      NodeId page) {
    ExportDialogModel m;
    m.fixed = fixed_exports();
    if (doc != nullptr) {
        m.has_document = true;
        m.document_name = doc->name;
        if (!selection.empty()) {
            m.one_file = selection;
            m.planned = selection;
        } else {
            // A page id that isn't found leaves one_file empty, and a fixed choice then ends in
            // the "Nothing to export" status.
            if (const model::Node* p = doc->nodes.find(page))
                m.one_file.assign(p->children.begin(), p->children.end());
            m.planned = model::node_and_descendants(*doc, page);  // the page, then its layers, parents first
        }
        const std::vector<engine::ExportItem> items = engine::plan_layer_exports(*doc, m.planned);
        m.plan_items = items.size();
        // One layer can own several planned files, so the button counts distinct ids: items for
        // layers 7, 7 and 9 give "Export 2 layers".
        std::set<NodeId> layers;
        for (const engine::ExportItem& item : items) {
            layers.insert(item.id);
            if (m.names.size() < kExportDialogNames) m.names.push_back(item.name);
        }
        // Nine planned files show six names and then "and 3 more".
        if (items.size() > kExportDialogNames)
            m.more = tr_plural("and {n} more", "and {n} more", items.size() - kExportDialogNames);
        m.own_button = tr_plural("Export {n} layer", "Export {n} layers", layers.size());
    }
    m.one_file_heading = tr_plural("{n} layer as one file", "{n} layers as one file", m.one_file.size());
    return m;
}

ExportDialogAction act_export_dialog(const model::Document* doc, const ExportDialogModel& m,
                                     const ExportChoice& choice, const model::PrintSettings& print) {
    ExportDialogAction a;
    if (std::holds_alternative<ExportOwnSettings>(choice)) {
        // With no document the steps stay empty and the dialog still closes, since close starts as
        // true.
        if (doc != nullptr) a.steps = export_nodes_steps(*doc, m.planned, false);
        return a;
    }
    if (std::holds_alternative<ExportFigChoice>(choice)) {
        a.fig = m.has_document;
        return a;
    }
    const std::size_t index = std::get<ExportFixedChoice>(choice).index;
    // An index outside the list asks for nothing and keeps the dialog open.
    if (index >= m.fixed.size()) {
        a.close = false;
        return a;
    }
    // This also covers a null document, which the code below dereferences.
    if (m.one_file.empty() || doc == nullptr) {
        a.steps.push_back(Status{tr_owned("Nothing to export"), false});
        return a;
    }
    // The print options go into a copy, so the model's own list stays as it was built.
    model::ExportSetting setting = m.fixed[index].setting;
    setting.print = print;
    // One layer is named as its Export section names it; several together after the document.
    const std::string fallback = m.document_name.empty() ? std::string(tr("Untitled")) : m.document_name;
    // Stays null for several layers or an id the document no longer has; those cases, like a layer
    // without a name, use the document's name, as in "Untitled.png".
    const model::Node* only = m.one_file.size() == 1 ? doc->nodes.find(m.one_file.front()) : nullptr;
    std::string name =
        only != nullptr && !only->name.empty()
            ? export_file_name(*doc, m.one_file.front(), true, setting, fallback)
            : fallback + "." +
                  std::string(model::kExportFormatNames[static_cast<std::size_t>(setting.format)]);
    // A layer named "Toggle/On" gives "On.png": the save dialog takes a file's name, not a folder's.
    if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    a.steps = export_with_setting_steps(m.one_file, setting, name);
    return a;
}

}  // namespace brendosta::ui
