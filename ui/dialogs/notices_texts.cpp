/*
 * Holds the words of a notices window and hands them out in three pieces: an opening text, a list
 * of named documents and a closing text. The opening speaks of the licence texts below it and the
 * closing of those reproduced above, so the list belongs between the two. The opening and closing
 * still carry {app} and {package} markers when they leave here, while the documents go out as
 * written. The list is put together once, on the first call of notices_list, from the licences
 * held here and what notices_data.h declares, and is then kept until the program ends.
 */
#include "ui/dialogs/notices.h"

#include <vector>

#include "ui/dialogs/notices_data.h"

// The texts of the notices window, shown in English in every language: they are what applies, and a
// translation could change their meaning. The licence documents are verbatim.

namespace brendosta::ui {

namespace {

// Five paragraphs parted by blank lines, each kept on one long source line: the string is raw, so
// a line break added to tidy the source would become part of the text. The markers {app} and
// {package} are the only braces in it. The languages, the OpenGL version and the ways a file
// dialog is opened are plain words that nothing here derives, so a change in what the program
// supports has to be carried into them by hand.
constexpr std::string_view kPart1 =
    R"texts({app} is developed in the open as one source tree that holds the editor, its console companion and every library they are built from. Each change is reviewed before it lands, built with and without the address and undefined-behaviour checkers, and run through the unit tests, the screenshot comparisons of the interface, the fuzz targets of every reader of outside data and the benchmarks of the hot paths. A change that breaks any of them does not land.

Versions. A version number has three parts: the first changes when files written by the new version can no longer be opened by older ones, the second when features are added, the third for fixes only. The number in brackets after it names the build the copy was made from, so two copies with the same version and build are the same program. The About window shows both; quote them when you report a problem.

Platforms. {app} runs on Linux desktops under X11 and Wayland with OpenGL 3.3 or later. File dialogs use the desktop's portal, or zenity where no portal runs. The console companion runs anywhere the editor does and needs no display.

Languages. The interface is available in English, Bengali, Chinese (Simplified), Czech, Dutch, Finnish, French, Georgian, German, Indonesian, Japanese, Korean, Polish, Portuguese (Brazil), Russian, Spanish, Spanish (Latin America), Swedish and Turkish. Texts a catalogue does not hold yet are shown in English. These notices and the licence texts below are shown in their original English in every language, because the English text is the one that applies.

Updates. {app} never updates itself and never downloads code while it runs. New versions are delivered as the package {package} through the channel you installed it from; that channel's package manager checks each package's signature before installing it. If you install a copy by hand, compare its checksum with the one published beside the release before you run it.)texts";

// Written to be read after the document list: it says the licences are reproduced above and calls
// three documents by name, LICENSE-MIT, LICENSE-APACHE and NOTICE. Those words have to match the
// names given in all_notices, or the reader is sent to a document the list does not show. The
// layout follows the opening text, one source line to a paragraph. The quotation marks round {app}
// need no escape in a raw string.
constexpr std::string_view kPart3 =
    R"texts(Open-source code. The source code of {app} may be used, copied, changed and passed on under the terms of either licence reproduced above, LICENSE-MIT or LICENSE-APACHE, at your choice. The libraries and fonts it is built with keep their own licences, listed in NOTICE; where they differ, each part's own licence applies to that part.

Name and brand. The licences cover the code, not the name. "{app}", its icon and its logo identify the copies made by its developers. You may say that a changed copy is based on {app}, but give it a name and an icon of its own, so that nobody takes it for ours.

Terms of use. {app} is provided as it is, without warranty of any kind, as both licences say. You own what you make with it: the program claims no right to your documents, images or fonts, and the files it writes carry nothing of ours beyond the format itself.

Privacy. {app} sends nothing about you or your documents anywhere on its own: it collects no usage data and shows no advertising. It connects to a server only when you ask it to: to publish a file, join or host a live session, or fetch a library from a link. The addresses of those servers are in Preferences, and what you publish lives on the server you chose, under that server's own terms.

Contact. Report problems and ask questions through the project's public issue tracker, and include the version and build shown in the About window. Send security problems privately to the maintainers of {package} rather than in public, so that a fix can ship before the problem is known.)texts";

constexpr std::string_view kLicenseMit = R"texts(MIT License

Copyright (c) the Pelto developers

Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in all
copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
SOFTWARE.)texts";

// The text starts right behind the opening bracket because a raw string keeps a line break put
// there, which would push the heading down a line. The leading spaces centre the heading and
// indent the clauses, so this block must not be reindented along with the code around it. The
// square brackets near the end, such as [yyyy], belong to the licence's own appendix and stay
// unfilled. Only the bracket followed by the word texts and a quote ends the literal, so the
// quotes and brackets inside need no escape.
constexpr std::string_view kLicenseApache = R"texts(                                 Apache License
                           Version 2.0, January 2004
                        http://www.apache.org/licenses/

   TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION

   1. Definitions.

      "License" shall mean the terms and conditions for use, reproduction,
      and distribution as defined by Sections 1 through 9 of this document.

      "Licensor" shall mean the copyright owner or entity authorized by
      the copyright owner that is granting the License.

      "Legal Entity" shall mean the union of the acting entity and all
      other entities that control, are controlled by, or are under common
      control with that entity. For the purposes of this definition,
      "control" means (i) the power, direct or indirect, to cause the
      direction or management of such entity, whether by contract or
      otherwise, or (ii) ownership of fifty percent (50%) or more of the
      outstanding shares, or (iii) beneficial ownership of such entity.

      "You" (or "Your") shall mean an individual or Legal Entity
      exercising permissions granted by this License.

      "Source" form shall mean the preferred form for making modifications,
      including but not limited to software source code, documentation
      source, and configuration files.

      "Object" form shall mean any form resulting from mechanical
      transformation or translation of a Source form, including but
      not limited to compiled object code, generated documentation,
      and conversions to other media types.

      "Work" shall mean the work of authorship, whether in Source or
      Object form, made available under the License, as indicated by a
      copyright notice that is included in or attached to the work
      (an example is provided in the Appendix below).

      "Derivative Works" shall mean any work, whether in Source or Object
      form, that is based on (or derived from) the Work and for which the
      editorial revisions, annotations, elaborations, or other modifications
      represent, as a whole, an original work of authorship. For the purposes
      of this License, Derivative Works shall not include works that remain
      separable from, or merely link (or bind by name) to the interfaces of,
      the Work and Derivative Works thereof.

      "Contribution" shall mean any work of authorship, including
      the original version of the Work and any modifications or additions
      to that Work or Derivative Works thereof, that is intentionally
      submitted to Licensor for inclusion in the Work by the copyright owner
      or by an individual or Legal Entity authorized to submit on behalf of
      the copyright owner. For the purposes of this definition, "submitted"
      means any form of electronic, verbal, or written communication sent
      to the Licensor or its representatives, including but not limited to
      communication on electronic mailing lists, source code control systems,
      and issue tracking systems that are managed by, or on behalf of, the
      Licensor for the purpose of discussing and improving the Work, but
      excluding communication that is conspicuously marked or otherwise
      designated in writing by the copyright owner as "Not a Contribution."

      "Contributor" shall mean Licensor and any individual or Legal Entity
      on behalf of whom a Contribution has been received by Licensor and
      subsequently incorporated within the Work.

   2. Grant of Copyright License. Subject to the terms and conditions of
      this License, each Contributor hereby grants to You a perpetual,
      worldwide, non-exclusive, no-charge, royalty-free, irrevocable
      copyright license to reproduce, prepare Derivative Works of,
      publicly display, publicly perform, sublicense, and distribute the
      Work and such Derivative Works in Source or Object form.

   3. Grant of Patent License. Subject to the terms and conditions of
      this License, each Contributor hereby grants to You a perpetual,
      worldwide, non-exclusive, no-charge, royalty-free, irrevocable
      (except as stated in this section) patent license to make, have made,
      use, offer to sell, sell, import, and otherwise transfer the Work,
      where such license applies only to those patent claims licensable
      by such Contributor that are necessarily infringed by their
      Contribution(s) alone or by combination of their Contribution(s)
      with the Work to which such Contribution(s) was submitted. If You
      institute patent litigation against any entity (including a
      cross-claim or counterclaim in a lawsuit) alleging that the Work
      or a Contribution incorporated within the Work constitutes direct
      or contributory patent infringement, then any patent licenses
      granted to You under this License for that Work shall terminate
      as of the date such litigation is filed.

   4. Redistribution. You may reproduce and distribute copies of the
      Work or Derivative Works thereof in any medium, with or without
      modifications, and in Source or Object form, provided that You
      meet the following conditions:

      (a) You must give any other recipients of the Work or
          Derivative Works a copy of this License; and

      (b) You must cause any modified files to carry prominent notices
          stating that You changed the files; and

      (c) You must retain, in the Source form of any Derivative Works
          that You distribute, all copyright, patent, trademark, and
          attribution notices from the Source form of the Work,
          excluding those notices that do not pertain to any part of
          the Derivative Works; and

      (d) If the Work includes a "NOTICE" text file as part of its
          distribution, then any Derivative Works that You distribute must
          include a readable copy of the attribution notices contained
          within such NOTICE file, excluding those notices that do not
          pertain to any part of the Derivative Works, in at least one
          of the following places: within a NOTICE text file distributed
          as part of the Derivative Works; within the Source form or
          documentation, if provided along with the Derivative Works; or,
          within a display generated by the Derivative Works, if and
          wherever such third-party notices normally appear. The contents
          of the NOTICE file are for informational purposes only and
          do not modify the License. You may add Your own attribution
          notices within Derivative Works that You distribute, alongside
          or as an addendum to the NOTICE text from the Work, provided
          that such additional attribution notices cannot be construed
          as modifying the License.

      You may add Your own copyright statement to Your modifications and
      may provide additional or different license terms and conditions
      for use, reproduction, or distribution of Your modifications, or
      for any such Derivative Works as a whole, provided Your use,
      reproduction, and distribution of the Work otherwise complies with
      the conditions stated in this License.

   5. Submission of Contributions. Unless You explicitly state otherwise,
      any Contribution intentionally submitted for inclusion in the Work
      by You to the Licensor shall be under the terms and conditions of
      this License, without any additional terms or conditions.
      Notwithstanding the above, nothing herein shall supersede or modify
      the terms of any separate license agreement you may have executed
      with Licensor regarding such Contributions.

   6. Trademarks. This License does not grant permission to use the trade
      names, trademarks, service marks, or product names of the Licensor,
      except as required for reasonable and customary use in describing the
      origin of the Work and reproducing the content of the NOTICE file.

   7. Disclaimer of Warranty. Unless required by applicable law or
      agreed to in writing, Licensor provides the Work (and each
      Contributor provides its Contributions) on an "AS IS" BASIS,
      WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or
      implied, including, without limitation, any warranties or conditions
      of TITLE, NON-INFRINGEMENT, MERCHANTABILITY, or FITNESS FOR A
      PARTICULAR PURPOSE. You are solely responsible for determining the
      appropriateness of using or redistributing the Work and assume any
      risks associated with Your exercise of permissions under this License.

   8. Limitation of Liability. In no event and under no legal theory,
      whether in tort (including negligence), contract, or otherwise,
      unless required by applicable law (such as deliberate and grossly
      negligent acts) or agreed to in writing, shall any Contributor be
      liable to You for damages, including any direct, indirect, special,
      incidental, or consequential damages of any character arising as a
      result of this License or out of the use or inability to use the
      Work (including but not limited to damages for loss of goodwill,
      work stoppage, computer failure or malfunction, or any and all
      other commercial damages or losses), even if such Contributor
      has been advised of the possibility of such damages.

   9. Accepting Warranty or Additional Liability. While redistributing
      the Work or Derivative Works thereof, You may choose to offer,
      and charge a fee for, acceptance of support, warranty, indemnity,
      or other liability obligations and/or rights consistent with this
      License. However, in accepting such obligations, You may act only
      on Your own behalf and on Your sole responsibility, not on behalf
      of any other Contributor, and only if You agree to indemnify,
      defend, and hold each Contributor harmless for any liability
      incurred by, or claims asserted against, such Contributor by reason
      of your accepting any such warranty or additional liability.

   END OF TERMS AND CONDITIONS

   APPENDIX: How to apply the Apache License to your work.

      To apply the Apache License to your work, attach the following
      boilerplate notice, with the fields enclosed by brackets "[]"
      replaced with your own identifying information. (Don't include
      the brackets!)  The text should be enclosed in the appropriate
      comment syntax for the file format. We also recommend that a
      file or class name and description of purpose be included on the
      same "printed page" as the copyright notice for easier
      identification within third-party archives.

   Copyright [yyyy] [name of copyright owner]

   Licensed under the Apache License, Version 2.0 (the "License");
   you may not use this file except in compliance with the License.
   You may obtain a copy of the License at

       http://www.apache.org/licenses/LICENSE-2.0

   Unless required by applicable law or agreed to in writing, software
   distributed under the License is distributed on an "AS IS" BASIS,
   WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied.
   See the License for the specific language governing permissions and
   limitations under the License.)texts";

// Builds a new vector on each call, which is why notices_list calls it once and keeps the result.
// The position in the vector is the order of the documents: with two third-party licences the list
// has five entries, the program's own at 0 to 2 and the others at 3 and 4. Nothing here looks for
// duplicates. It relies on third_party_licences leaving out the texts already held here; one given
// there as well would be listed twice.
std::vector<NoticeDocument> all_notices() {
    // These three entries do not depend on what third_party_licences returns, so the names the
    // closing text refers to are there even when it returns nothing. Each entry is the document's
    // name followed by its text.
    std::vector<NoticeDocument> docs{
        {"NOTICE", third_party_notice()},
        {"LICENSE-MIT", kLicenseMit},
        {"LICENSE-APACHE", kLicenseApache},
    };
    // Appends in the order the span gives, and an empty span leaves the three entries above as the
    // whole list. The reference points into that span and not into docs, so it stays valid when
    // docs has to grow and move its own elements.
    for (const NoticeDocument& licence : third_party_licences())
        docs.push_back(licence);
    // A local vector returned by name is moved or built in place at the caller, so the entries are
    // not copied once more on their way into the static that keeps them.
    return docs;
}

}  // namespace

// Gives the opening text with its markers still in it, so the names of the program and its package
// have to be put in before it is shown. The call copies no text and allocates nothing, so it costs
// next to nothing to repeat.
std::string_view notices_part1_template() {
    // The view points at the literal itself, which has static storage, so it may be kept after the
    // call. The characters are read-only: the markers have to be filled in a copy.
    return kPart1;
}

// Gives the closing text, which uses the same two markers as the opening, so one pair of values
// fills both. A new marker added to only one of the texts would need its value supplied wherever
// that text is filled.
std::string_view notices_part3_template() {
    // Kept apart from the opening instead of being joined to it, because the documents have to
    // come between them for the words "above" and "below" in the two texts to hold.
    return kPart3;
}

// Returns a view of one shared list, so every call gives the same elements at the same addresses.
// The first call pays for building it and later calls only make the span.
std::span<const NoticeDocument> notices_list() {
    // A static inside a function is initialised when control first reaches it, and threads that
    // arrive during that first call wait for it to finish. Building on first use also avoids
    // depending on the order in which static objects of other source files are set up at start-up.
    // The const matters too: adding an entry later could move the elements and leave spans handed
    // out earlier pointing at freed memory.
    static const std::vector<NoticeDocument> docs = all_notices();
    // The vector converts to a span here, which is a pointer and a length and owns nothing. It
    // outlives the call only because docs is static; over an ordinary local vector it would dangle
    // at once. For the same reason it must not be used after static objects are destroyed at exit.
    return docs;
}

}  // namespace brendosta::ui
