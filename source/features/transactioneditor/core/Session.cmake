# Sources and tests of the editor's session part.
