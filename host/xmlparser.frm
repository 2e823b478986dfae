# The messages of the XML classes, one a line: number, severity (error or warning), text.
# {1}, {2}, ... stand for the message's arguments.

10 error the XML parser library could not be initialised (xmlparser 10)
11 error {2}.{3} on {4} failed with {1} (xmlparser 11)
22 error {1}: argument {2} is missing (xmlparser 22)
23 error {1}: argument {2} must be an integer (xmlparser 23)
24 error {1}: argument {2} must be a boolean (xmlparser 24)
26 error {1}: argument {2} must be a {3} (xmlparser 26)
40 error {1} is not implemented (xmlparser 40)
