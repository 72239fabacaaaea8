# Precompiled headers: what most translation units of a layer include, parsed once per target instead of
# once per file. A module gets the set of the highest layer it links (a module above the model gets the
# model's headers, one above the engine the engine's); a test executable adds GoogleTest. Measured on the
# sanitised test build: a header stays in a set only where it saves time.
set(PELTO_PCH_BASE
    <algorithm> <array> <cmath> <cstddef> <cstdint> <cstring> <functional> <limits> <map> <memory>
    <optional> <set> <span> <string> <string_view> <utility> <variant> <vector>
    <fmt/format.h> <tl/expected.hpp>)
set(PELTO_PCH_JSON ${PELTO_PCH_BASE} <json/value.h>)
set(PELTO_PCH_MODEL ${PELTO_PCH_JSON} <model/tree.h> <model/document.h>)
set(PELTO_PCH_ENGINE ${PELTO_PCH_MODEL} <engine/session.h> <engine/registry.h>)
# The interface's state and the toolkit: two in three files of the editor include them.
set(PELTO_PCH_UI ${PELTO_PCH_ENGINE} <chrono> <list> <thread> <imgui.h> <ui-support/ui.h> <ui/state/app_state.h>)

# The set for a target that links <deps>: the highest of json, model, engine and ui among them.
function(pelto_pch_set out name deps)
  set(set BASE)
  if(name STREQUAL "json" OR "pelto_json" IN_LIST deps)
    set(set JSON)
  endif()
  if(name STREQUAL "model" OR "pelto_model" IN_LIST deps)
    set(set MODEL)
  endif()
  if(name STREQUAL "engine" OR "pelto_engine" IN_LIST deps)
    set(set ENGINE)
  endif()
  if(name STREQUAL "ui" OR "pelto_ui" IN_LIST deps)
    set(set UI)
  endif()
  set(${out} ${set} PARENT_SCOPE)
endfunction()

# pelto_precompile(<target> <set> [TESTS]): BASE, JSON, MODEL, ENGINE or UI; TESTS adds GoogleTest.
function(pelto_precompile target set)
  if(NOT PELTO_PCH)
    return()
  endif()
  set(headers ${PELTO_PCH_${set}})
  if(ARGN STREQUAL "TESTS")
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # Once the target is built nothing else reads its header (g++'s takes 200 to 450 MB).
  if(PELTO_DISCARD_PCH)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir)
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E rm -f ${dir}/cmake_pch.hxx.pch ${dir}/cmake_pch.hxx.gch
                       VERBATIM)
  endif()
endfunction()
