# Interface localisation: the walker that translates set-up windows, and the
# application's translator.
target_sources(mirvo_uikit PRIVATE
  source/localization/QVTInterfaceLocalizer.h source/localization/QVTInterfaceLocalizer.cpp
  source/localization/QVTApplicationTranslator.h source/localization/QVTApplicationTranslator.cpp
  source/localization/QVTMenuMnemonics.h source/localization/QVTMenuMnemonics.cpp
  source/localization/QVTCountedUnitTitles.h source/localization/QVTCountedUnitTitles.cpp
)
