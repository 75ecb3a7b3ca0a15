# Tests of the editor's controller.
