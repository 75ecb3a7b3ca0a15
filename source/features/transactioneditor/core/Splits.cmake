# Sources and tests of the editor's splits part.
