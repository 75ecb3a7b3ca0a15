# Sources and tests of the editor's frame view, its controls and details.
