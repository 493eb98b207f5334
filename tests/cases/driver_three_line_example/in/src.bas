' demo

 END
