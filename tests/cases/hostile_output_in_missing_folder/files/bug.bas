old trace
