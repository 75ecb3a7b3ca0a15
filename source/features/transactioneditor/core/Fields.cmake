# Sources and tests of the editor's field rules.
