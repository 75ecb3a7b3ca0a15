# Sources and tests of the editor's completion part.
