// slip engine
