' A statement that begins with digits keeps its line's number on the disk
 000002000800
