
270  old trace