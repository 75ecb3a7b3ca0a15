# Sources and tests of the editor's field rules: the type, currency and
# distribution pop-ups, the fix-up of values a type does not allow, the
# cleared button, the enabling of the controls and the layout flags; and
# for the controller, the name checks, the edited flags and the keyboard.
set(_fields ${CMAKE_CURRENT_LIST_DIR})
target_sources(mirvo_transactioneditor_core PRIVATE
  ${_fields}/QVTEditorPopUpContents.h
  ${_fields}/QVTEditorFieldErrors.h ${_fields}/QVTEditorFieldErrors.cpp
  ${_fields}/QVTEditorTypeAllowance.h ${_fields}/QVTEditorTypeAllowance.cpp
  ${_fields}/QVTEditorFieldFixUp.h ${_fields}/QVTEditorFieldFixUp.cpp
  ${_fields}/QVTEditorTransactionTypeChoice.h ${_fields}/QVTEditorTransactionTypeChoice.cpp
  ${_fields}/QVTEditorCurrencyChoice.h ${_fields}/QVTEditorCurrencyChoice.cpp
  ${_fields}/QVTEditorDistributionChoice.h ${_fields}/QVTEditorDistributionChoice.cpp
  ${_fields}/QVTEditorClearedState.h ${_fields}/QVTEditorClearedState.cpp
  ${_fields}/QVTEditorEnabling.h ${_fields}/QVTEditorEnabling.cpp
  ${_fields}/QVTEditorLayoutFlags.h ${_fields}/QVTEditorLayoutFlags.cpp
  ${_fields}/QVTEditorNameEntry.h ${_fields}/QVTEditorNameEntry.cpp
  ${_fields}/QVTEditorControl.h
  ${_fields}/QVTEditorEditedFlags.h ${_fields}/QVTEditorEditedFlags.cpp
  ${_fields}/QVTEditorKeyboardCommands.h ${_fields}/QVTEditorKeyboardCommands.cpp
)

mirvo_add_test(transactioneditor_field_tests QT_MAIN
  SOURCES
    ${_fields}/tests/FieldTestSupport.h
    ${_fields}/tests/FieldTransactionTypeTests.cpp
    ${_fields}/tests/FieldPopUpTests.cpp
    ${_fields}/tests/FieldFixUpTests.cpp
    ${_fields}/tests/FieldClearedStateTests.cpp
    ${_fields}/tests/FieldEnablingTests.cpp
    ${_fields}/tests/FieldNameEntryTests.cpp
    ${_fields}/tests/FieldKeyboardTests.cpp
  LIBRARIES mirvo_transactioneditor_core)
if(TARGET transactioneditor_field_tests)
  target_include_directories(transactioneditor_field_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
unset(_fields)
