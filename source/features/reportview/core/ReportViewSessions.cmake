# What the report view, the report editor and the new-report assistant
# decide without a window: scratch pads, reloads, zoom, checked lists and
# the assistant's steps. The probe drives them as the windows do.
target_sources(mirvo_reportview_core PRIVATE
  QVTReportViewSession.h QVTReportViewSession.cpp
  QVTReportViewZoom.h QVTReportViewZoom.cpp
  QVTReportAccountSelectionNode.h QVTReportAccountSelectionNode.cpp
  QVTReportRuleTemplates.h QVTReportRuleTemplates.cpp
  QVTReportEditorSession.h QVTReportEditorSession.cpp
  QVTNewReportSetupInfo.h QVTNewReportSetupInfo.cpp
  QVTNewReportAssistantSession.h QVTNewReportAssistantSession.cpp
)
mirvo_add_test(reportview_sessions_core_tests WIDGETS_MAIN
  SOURCES tests/ReportViewSessionTests.cpp tests/ReportEditorSessionTests.cpp tests/NewReportAssistantSessionTests.cpp
  LIBRARIES mirvo_reportview_core Qt6::Gui)
if(TARGET reportview_sessions_core_tests)
  target_include_directories(reportview_sessions_core_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
if(TARGET reportview_sessions_core_tests)
  qt_add_resources(reportview_sessions_core_tests reportview_session_test_layouts PREFIX "/reportlayouts"
    BASE ${CMAKE_CURRENT_LIST_DIR}/tests/layouts FILES ${CMAKE_CURRENT_LIST_DIR}/tests/layouts/test_layout.xml)
endif()
