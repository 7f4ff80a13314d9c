import { fb, ms2, ms3, mt, pg, sa, sc, tf, type SeedQuestion } from "./build";

const c1 = "xi-c1-basics-of-it";
const c2 = "xi-c2-introduction-to-dbms";
const c3 = "xi-c3-impressive-web-designing";
const c4 = "xi-c4-cyber-law";

const HTML_PAGE = `<!DOCTYPE html>
<html>
<head>
  <title></title>
</head>
<body>

</body>
</html>`;

// The published XI questions of the school bank, chapter by chapter in textbook order.
export const questionsXI: SeedQuestion[] = [
  // 1. Basics of Information Technology
  sc(
    c1,
    "The smallest unit of data in a computer is a:",
    ["Byte", "Bit", "Nibble", "Word"],
    "b",
    "A bit is one binary digit, 0 or 1. Four bits make a nibble and eight bits make a byte.",
  ),
  sc(
    c1,
    "Which protocol transfers web pages from a web server to a browser?",
    ["FTP", "SMTP", "HTTP", "POP3"],
    "c",
    "HTTP (HyperText Transfer Protocol) carries web pages; FTP moves files and SMTP and POP3 handle e-mail.",
  ),
  sc(
    c1,
    "Which of the following is an open source operating system?",
    ["Windows 11", "Ubuntu", "macOS", "MS-DOS"],
    "b",
    "Ubuntu is a Linux distribution whose source code anyone may read, change and share.",
  ),
  sc(
    c1,
    "1 KB is equal to:",
    ["1000 bytes", "1024 bits", "1024 bytes", "1000 bits"],
    "c",
    "Memory is measured in powers of 2: 1 KB = 2^10 = 1024 bytes.",
  ),
  tf(
    c1,
    "RAM is a non-volatile memory.",
    false,
    "RAM loses its contents when the power is switched off, so it is volatile. ROM is non-volatile.",
  ),
  tf(
    c1,
    "The binary number 1010 is equal to 10 in the decimal system.",
    true,
    "1010 = 1×8 + 0×4 + 1×2 + 0×1 = 10.",
  ),
  tf(
    c1,
    "In Linux, the pwd command displays the present working directory.",
    true,
    "pwd stands for print working directory: it shows the full path of the directory you are in.",
  ),
  fb(
    c1,
    "____ is processed data that is meaningful to the user.",
    ["Information"],
    "Raw facts are data; once they are processed and organised they become information.",
  ),
  fb(
    c1,
    "The long form of URL is ____.",
    ["Uniform Resource Locator"],
    "A URL (Uniform Resource Locator) is the address of a resource on the Internet.",
  ),
  fb(
    c1,
    "The Linux command ____ lists the files and directories in the current directory.",
    ["ls"],
    "ls lists directory contents; ls -l adds details such as permissions, owner and size.",
  ),
  fb(
    c1,
    "The hexadecimal number system has the base ____.",
    ["16", "sixteen"],
    "Hexadecimal uses sixteen symbols: the digits 0 to 9 and the letters A to F.",
  ),
  ms2(
    c1,
    "Select two input devices.",
    ["Keyboard", "Monitor", "Scanner", "Printer", "Plotter"],
    ["a", "c"],
    "A keyboard and a scanner send data into the computer; a monitor, printer and plotter show or print its output.",
  ),
  ms2(
    c1,
    "Select two service models of cloud computing.",
    ["SaaS", "LAN", "PaaS", "HTML", "URL"],
    ["a", "c"],
    "Software as a Service and Platform as a Service are cloud service models, with Infrastructure as a Service.",
  ),
  ms3(
    c1,
    "Select three examples of utility software.",
    [
      "Antivirus",
      "Disk defragmenter",
      "Word processor",
      "File compression tool",
      "Accounting package",
      "Presentation software",
    ],
    ["a", "b", "d"],
    "Utility software maintains and protects the computer; word processors, accounting and presentation programs are application software.",
  ),
  ms3(
    c1,
    "Select three examples of secondary storage.",
    ["Hard disk", "RAM", "Pen drive", "Cache memory", "DVD", "CPU register"],
    ["a", "c", "e"],
    "Secondary storage keeps data permanently: hard disks, pen drives and optical discs. RAM, cache and registers are primary or internal memory.",
  ),
  mt(
    c1,
    "Match the protocols in column A with their use in column B.",
    ["HTTP", "FTP", "SMTP", "POP3"],
    ["Sending e-mail", "Transferring files", "Receiving e-mail", "Fetching web pages"],
    [4, 2, 1, 3],
    "HTTP fetches web pages, FTP transfers files, SMTP sends mail and POP3 downloads mail from the server.",
  ),
  mt(
    c1,
    "Match the Linux commands with their use.",
    ["mkdir", "cat", "cd", "rm"],
    ["Change directory", "Remove a file", "Make a new directory", "Display the contents of a file"],
    [3, 4, 1, 2],
    "mkdir makes a directory, cat shows a file, cd changes the directory and rm removes a file.",
  ),
  sa(
    c1,
    "Convert the decimal number 25 to binary. Show your working.",
    "25 ÷ 2 = 12 remainder 1\n12 ÷ 2 = 6 remainder 0\n6 ÷ 2 = 3 remainder 0\n3 ÷ 2 = 1 remainder 1\n1 ÷ 2 = 0 remainder 1\nReading the remainders from bottom to top: (25)₁₀ = (11001)₂",
    [
      ["Repeated division by 2 with remainders", 1],
      ["Answer 11001", 1],
    ],
    "Divide by 2 until the quotient is 0 and read the remainders upwards. Check: 16 + 8 + 1 = 25.",
  ),
  sa(
    c1,
    "What is an operating system? State any two of its functions.",
    "An operating system is system software that manages the computer's hardware and software and provides an interface between the user and the computer. Functions: process management (allots the CPU to programs), memory management, file management, device management and security.",
    [
      ["Definition of an operating system", 1],
      ["First function explained", 1],
      ["Second function explained", 1],
    ],
    "Any two functions with a line of explanation each earn full marks.",
  ),
  sa(
    c1,
    "Explain any two deployment models of cloud computing.",
    "Public cloud: services are offered over the Internet to anyone by a provider and shared by many users. Private cloud: the cloud is used by one organisation only, on its own or a hosted data centre. (Hybrid cloud combines both.)",
    [
      ["First model explained", 1],
      ["Second model explained", 1],
    ],
    "Public, private, hybrid and community clouds are the deployment models; explain any two.",
  ),

  // 2. Introduction to DBMS
  sc(
    c2,
    "Which SQL command removes a table together with its structure?",
    ["DELETE", "DROP", "REMOVE", "ALTER"],
    "b",
    "DROP TABLE removes the table and its structure; DELETE removes rows but keeps the table.",
  ),
  sc(
    c2,
    "A field that uniquely identifies each record in a table is called a:",
    ["Foreign key", "Primary key", "Composite attribute", "Derived attribute"],
    "b",
    "A primary key holds a unique, non-null value for every row.",
  ),
  sc(
    c2,
    "Which of these is a DML command?",
    ["CREATE", "ALTER", "INSERT", "DROP"],
    "c",
    "INSERT changes the data in a table, so it is Data Manipulation Language; the others define structure (DDL).",
  ),
  tf(
    c2,
    "A table can have more than one primary key.",
    false,
    "A table has only one primary key, though that key may be made of more than one column.",
  ),
  tf(
    c2,
    "The WHERE clause is used to filter rows in a SELECT statement.",
    true,
    "WHERE keeps only the rows that satisfy its condition.",
  ),
  tf(
    c2,
    "DDL stands for Data Definition Language.",
    true,
    "DDL commands such as CREATE, ALTER and DROP define the structure of the database.",
  ),
  fb(
    c2,
    "In a relational database, a row of a table is also called a ____.",
    ["tuple", "record"],
    "A row is a tuple (record); a column is an attribute (field).",
  ),
  fb(
    c2,
    "The ____ clause arranges the result of a query in ascending or descending order.",
    ["ORDER BY"],
    "ORDER BY column ASC or DESC sorts the rows of the result.",
  ),
  fb(
    c2,
    "Write a data type to store the date of birth of a student: ____.",
    ["date"],
    "The DATE data type stores a calendar date such as 2009-08-15.",
  ),
  ms2(
    c2,
    "Select two DDL commands.",
    ["CREATE", "UPDATE", "ALTER", "SELECT", "INSERT"],
    ["a", "c"],
    "CREATE and ALTER define or change the structure of tables; UPDATE, SELECT and INSERT work on data.",
  ),
  ms2(
    c2,
    "Select two examples of database management software.",
    ["MySQL", "Linux", "Oracle Database", "Photoshop", "Notepad"],
    ["a", "c"],
    "MySQL and Oracle Database manage databases; the others are an operating system and applications.",
  ),
  ms3(
    c2,
    "Select three aggregate functions of SQL.",
    ["SUM()", "AVG()", "LIKE", "COUNT()", "BETWEEN", "DISTINCT"],
    ["a", "b", "d"],
    "Aggregate functions compute one value from many rows: SUM, AVG, COUNT, MIN and MAX. LIKE and BETWEEN are operators, DISTINCT a keyword.",
  ),
  ms3(
    c2,
    "Select three advantages of a DBMS.",
    [
      "Reduced data redundancy",
      "Data security",
      "More paper records",
      "Data sharing",
      "Slower access to data",
      "No backup possible",
    ],
    ["a", "b", "d"],
    "A DBMS reduces duplication, controls who sees what and lets many users share the same data.",
  ),
  mt(
    c2,
    "Match the relational terms in column A with their meaning in column B.",
    ["Table", "Row", "Column", "Primary key"],
    ["Attribute", "Tuple", "Relation", "Uniquely identifies a row"],
    [3, 2, 1, 4],
    "A table is a relation, a row a tuple, a column an attribute, and the primary key identifies each row.",
  ),
  mt(
    c2,
    "Match the data types with values they can store.",
    ["INT", "VARCHAR(30)", "DATE", "DECIMAL(6,2)"],
    ["2026-06-15", "450.75", "Sahyadri", "42"],
    [4, 3, 1, 2],
    "INT holds whole numbers, VARCHAR text, DATE a calendar date and DECIMAL(6,2) numbers with two decimal places.",
  ),
  sa(
    c2,
    "Explain the difference between a primary key and a foreign key.",
    "A primary key uniquely identifies each row of its own table and cannot be null. A foreign key is a column of one table that refers to the primary key of another table, linking the two tables; it may repeat.",
    [
      ["Primary key explained", 1],
      ["Foreign key explained with the link to another table", 1],
    ],
    "Example: roll_no is the primary key of student; roll_no in marks is a foreign key referring to it.",
  ),
  sa(
    c2,
    "Write the use of an SQL command: UPDATE. Give an example.",
    "UPDATE changes the values of existing rows of a table. Example:\nUPDATE student SET marks = 75 WHERE roll_no = 12;",
    [
      ["Use of UPDATE", 1],
      ["Correct example with SET and WHERE", 2],
    ],
    "Without a WHERE clause UPDATE changes every row of the table.",
  ),
  pg(
    c2,
    "sql",
    "Create a table and write SQL: create a table student with roll_no (whole number, primary key), name (up to 30 characters) and marks (whole number). Then show the names of the students who scored more than 60.",
    "",
    "CREATE TABLE student (\n  roll_no INT PRIMARY KEY,\n  name VARCHAR(30),\n  marks INT\n);\n\nSELECT name FROM student WHERE marks > 60;",
    [
      ["CREATE TABLE with the three columns and types", 1],
      ["Primary key on roll_no", 1],
      ["SELECT with WHERE marks > 60", 1],
    ],
    "Any equivalent text type such as CHAR(30) for name is accepted.",
  ),
  pg(
    c2,
    "sql",
    "Consider the following table and write SQL: EMPLOYEE(emp_id, name, dept, salary). (i) Show all employees of the Sales department. (ii) Increase the salary of employee 105 by 2000.",
    "",
    "SELECT * FROM EMPLOYEE WHERE dept = 'Sales';\n\nUPDATE EMPLOYEE SET salary = salary + 2000 WHERE emp_id = 105;",
    [
      ["SELECT with the department condition", 1],
      ["UPDATE adding 2000 for emp_id 105", 1],
    ],
    "Text values are written in single quotes; numbers are not.",
  ),

  // 3. Impressive Web Designing
  sc(
    c3,
    "Which tag inserts an image in a web page?",
    ["<img>", "<image>", "<pic>", "<src>"],
    "a",
    "<img> is an empty tag; its src attribute names the image file.",
  ),
  sc(
    c3,
    "Which CSS property sets the background colour of an element?",
    ["color", "bgcolor", "background-color", "fill"],
    "c",
    "background-color sets the background; color sets the text colour.",
  ),
  sc(
    c3,
    "Which attribute of the <a> tag gives the address of the linked page?",
    ["src", "href", "link", "alt"],
    "b",
    "href (hypertext reference) holds the URL the link opens.",
  ),
  tf(
    c3,
    "The <ol> tag creates a bulleted list.",
    false,
    "<ol> creates an ordered (numbered) list; <ul> creates a bulleted list.",
  ),
  tf(
    c3,
    "An external style sheet is saved with the .css extension.",
    true,
    'The page links it with <link rel="stylesheet" href="style.css">.',
  ),
  tf(
    c3,
    "HTML tags are case sensitive.",
    false,
    "<BODY> and <body> mean the same; lower case is the usual style.",
  ),
  fb(
    c3,
    "The ____ attribute of the <img> tag gives alternative text for an image.",
    ["alt"],
    "The alt text shows when the image cannot load and is read aloud by screen readers.",
  ),
  fb(
    c3,
    "CSS stands for ____.",
    ["Cascading Style Sheets", "Cascading Style Sheet"],
    "Style rules cascade: inline styles override internal ones, which override external ones.",
  ),
  fb(
    c3,
    "The ____ tag inserts a line break.",
    ["<br>", "br"],
    "<br> is an empty tag: it has no closing tag.",
  ),
  ms2(
    c3,
    "Select two attributes of the <img> tag.",
    ["src", "href", "alt", "action", "method"],
    ["a", "c"],
    "src names the image and alt gives its alternative text; href belongs to <a>, action and method to <form>.",
  ),
  ms2(
    c3,
    "Select two values of the CSS position property.",
    ["static", "bold", "absolute", "italic", "underline"],
    ["a", "c"],
    "position takes static, relative, absolute, fixed and sticky; the others are font or text styles.",
  ),
  ms3(
    c3,
    "Select three tags used to build a table.",
    ["<table>", "<tr>", "<li>", "<td>", "<ol>", "<dl>"],
    ["a", "b", "d"],
    "<table> holds the table, <tr> each row and <td> each cell; <li>, <ol> and <dl> build lists.",
  ),
  ms3(
    c3,
    "Select three ways of applying CSS to a web page.",
    [
      "Inline style",
      "Internal style sheet",
      "JavaScript alert",
      "External style sheet",
      "HTTP header",
      "Image map",
    ],
    ["a", "b", "d"],
    "Styles can be written in the style attribute, in a <style> element, or in a linked .css file.",
  ),
  mt(
    c3,
    "Match the HTML tags with their purpose.",
    ["<p>", "<hr>", "<ul>", "<title>"],
    ["Unordered list", "Horizontal line", "Text in the browser's title bar", "Paragraph"],
    [4, 2, 1, 3],
    "<p> makes a paragraph, <hr> a horizontal rule, <ul> a bulleted list and <title> the page title.",
  ),
  mt(
    c3,
    "Match the values of the CSS position property with their meaning.",
    ["static", "relative", "absolute", "fixed"],
    [
      "Placed relative to the nearest positioned ancestor",
      "Stays in place when the page scrolls",
      "Default position in the normal flow",
      "Moved from its own normal position",
    ],
    [3, 4, 1, 2],
    "static is the default; relative shifts from the normal place; absolute uses the nearest positioned ancestor; fixed uses the browser window.",
  ),
  sa(
    c3,
    "Explain the difference between an internal and an external style sheet.",
    "An internal style sheet is written inside a <style> element in the <head> of one page and applies to that page only. An external style sheet is a separate .css file linked with <link>, so many pages can share the same styles.",
    [
      ["Internal style sheet explained", 1],
      ["External style sheet explained", 1],
    ],
    "External style sheets keep a whole website consistent and are easier to maintain.",
  ),
  sa(
    c3,
    "What is web hosting? Name any two types of web hosting.",
    "Web hosting is a service that stores a website's files on a server connected to the Internet so that anyone can open the site. Types: shared hosting, virtual private server (VPS) hosting, dedicated hosting, cloud hosting.",
    [
      ["Meaning of web hosting", 1],
      ["First type named", 1],
      ["Second type named", 1],
    ],
    "Any two of shared, VPS, dedicated and cloud hosting are accepted.",
  ),
  pg(
    c3,
    "html",
    "Write a program using HTML to display a table of three subjects and their marks, with a border and a heading row.",
    HTML_PAGE,
    `<!DOCTYPE html>
<html>
<head>
  <title>Marks</title>
</head>
<body>
  <table border="1">
    <tr><th>Subject</th><th>Marks</th></tr>
    <tr><td>English</td><td>72</td></tr>
    <tr><td>Mathematics</td><td>85</td></tr>
    <tr><td>Information Technology</td><td>91</td></tr>
  </table>
</body>
</html>`,
    [
      ["Table with a border", 1],
      ["Heading row with <th>", 1],
      ["Three data rows", 1],
    ],
    "<th> cells are bold and centred by default, which marks the heading row.",
  ),
  pg(
    c3,
    "html",
    'Write HTML code to show the heading "Input Devices" and an ordered list of any four input devices.',
    HTML_PAGE,
    `<!DOCTYPE html>
<html>
<head>
  <title>Input devices</title>
</head>
<body>
  <h2>Input Devices</h2>
  <ol>
    <li>Keyboard</li>
    <li>Mouse</li>
    <li>Scanner</li>
    <li>Microphone</li>
  </ol>
</body>
</html>`,
    [
      ["Heading", 1],
      ["Ordered list of four items", 1],
    ],
    'Use <ol> for a numbered list; type="A" or type="i" changes the numbering style.',
  ),

  // 4. Cyber Law
  sc(
    c4,
    "Sending e-mails that pretend to come from a bank in order to steal passwords is called:",
    ["Hacking", "Phishing", "Spamming", "Cyber stalking"],
    "b",
    "Phishing lures people into giving personal details through messages that look genuine.",
  ),
  sc(
    c4,
    "The Information Technology Act of India was passed in the year:",
    ["1998", "2000", "2008", "2012"],
    "b",
    "The IT Act came into force in 2000 and was amended in 2008.",
  ),
  sc(
    c4,
    "Copying and distributing licensed software without permission is:",
    ["Software piracy", "Freeware", "Shareware", "Open source"],
    "a",
    "Software piracy breaks the licence and the copyright of the software's owner.",
  ),
  tf(
    c4,
    "Cyber stalking means repeatedly harassing a person through the Internet.",
    true,
    "It includes threatening messages, following someone's online activity and spreading false information.",
  ),
  tf(
    c4,
    "A trademark protects a new invention for a limited period.",
    false,
    "A patent protects an invention; a trademark protects a brand name or logo.",
  ),
  tf(
    c4,
    "Two-step verification makes an online account safer.",
    true,
    "Even if the password leaks, a second step such as an OTP is needed to sign in.",
  ),
  fb(
    c4,
    "Fill the box with the cyber crime name: gaining unauthorised access to someone's computer is ____.",
    ["hacking"],
    "Unauthorised access is punishable under Section 66 of the IT Act.",
  ),
  fb(
    c4,
    "The IT Act, 2000 was amended in the year ____.",
    ["2008"],
    "The 2008 amendment added offences such as identity theft and cyber terrorism.",
  ),
  fb(
    c4,
    "____ is the legal right of the creator of an original work to control its copies.",
    ["Copyright"],
    "Copyright protects books, music, films and software.",
  ),
  ms2(
    c4,
    "Select two forms of intellectual property.",
    ["Copyright", "Phishing", "Patent", "Virus", "Spam"],
    ["a", "c"],
    "Copyright, patents, trademarks and industrial designs are forms of intellectual property.",
  ),
  ms2(
    c4,
    "Select two safe practices while using the Internet.",
    [
      "Sharing your OTP with a caller",
      "Using two-step verification",
      "Clicking links from unknown senders",
      "Keeping software updated",
      "Using one password everywhere",
    ],
    ["b", "d"],
    "Updates close security holes and two-step verification protects accounts; the others put you at risk.",
  ),
  ms3(
    c4,
    "Select three cyber crimes.",
    [
      "Identity theft",
      "Online banking",
      "Cyber bullying",
      "E-filing of tax returns",
      "Credit card fraud",
      "E-learning",
    ],
    ["a", "c", "e"],
    "Identity theft, cyber bullying and card fraud are crimes; the others are lawful online services.",
  ),
  ms3(
    c4,
    "Select three ethical practices for computer users.",
    [
      "Respect the privacy of others",
      "Use pirated software",
      "Give credit when using others' work",
      "Spread rumours online",
      "Report cyber crime",
      "Share others' passwords",
    ],
    ["a", "c", "e"],
    "Ethical users respect privacy and ownership and report misuse.",
  ),
  mt(
    c4,
    "Match the cyber crimes in column A with their description in column B.",
    ["Phishing", "Spoofing", "Cyber stalking", "Software piracy"],
    [
      "Illegal copying of software",
      "Disguising a message as coming from a trusted source",
      "Fraudulent messages to steal personal data",
      "Repeated online harassment",
    ],
    [3, 2, 4, 1],
    "Phishing steals data, spoofing fakes the sender, stalking harasses and piracy copies software.",
  ),
  mt(
    c4,
    "Match the forms of intellectual property with what they protect.",
    ["Copyright", "Patent", "Trademark", "Industrial design"],
    [
      "Shape and pattern of a product",
      "Brand name or logo",
      "A new invention",
      "Literary and artistic works",
    ],
    [4, 3, 2, 1],
    "Each form of intellectual property protects a different kind of creation.",
  ),
  sa(
    c4,
    "What is cyber law? Why is it needed?",
    "Cyber law is the part of law that deals with the Internet, computers and electronic records: cyber crime, electronic signatures, e-commerce and data protection. It is needed to punish cyber crimes, to give legal recognition to electronic records and transactions, and to protect users' data and privacy.",
    [
      ["Meaning of cyber law", 1],
      ["Need for cyber law", 1],
    ],
    "In India, cyber law is mainly the Information Technology Act, 2000.",
  ),
  sa(
    c4,
    "Explain any three precautions to avoid becoming a victim of phishing.",
    "Do not click links or open attachments in unexpected messages; check the sender's address and the website address before entering details. Never share passwords, PINs or OTPs, even with someone claiming to be from the bank. Use two-step verification and keep the browser and antivirus updated.",
    [
      ["First precaution", 1],
      ["Second precaution", 1],
      ["Third precaution", 1],
    ],
    "Any three sound precautions with a short explanation each earn full marks.",
  ),
];
