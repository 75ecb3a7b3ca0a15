# The older password panels and the object cipher's writing half.
target_sources(mirvo_document PRIVATE
  ChangePassword.h ChangePassword.cpp
  Unlock.h Unlock.cpp
)
