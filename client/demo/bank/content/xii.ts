import { fb, ms2, ms3, mt, pg, sa, sc, tf, type SeedQuestion } from "./build";

const c1 = "xii-c1-advanced-web-designing";
const c2 = "xii-c2-introduction-to-seo";
const c3 = "xii-c3-advanced-javascript";
const c4 = "xii-c4-emerging-technologies";
const c5 = "xii-c5-server-side-scripting-php";
const c6 = "xii-c6-e-commerce-and-e-governance";

const HTML_PAGE = `<!DOCTYPE html>
<html>
<head>
  <title></title>
</head>
<body>

</body>
</html>`;

// The published XII questions of the school bank, chapter by chapter in textbook order.
export const questionsXII: SeedQuestion[] = [
  // 1. Advanced Web Designing
  sc(
    c1,
    "Which HTML5 element plays a video in a web page?",
    ["<media>", "<video>", "<movie>", "<embed-video>"],
    "b",
    '<video src="clip.mp4" controls> plays a video with the browser\'s own controls.',
  ),
  sc(
    c1,
    "Which input type shows a date picker in HTML5?",
    ["text", "date", "calendar", "datetime-picker"],
    "b",
    '<input type="date"> lets the user pick a date from a calendar.',
  ),
  sc(
    c1,
    "Which tag shows another web page inside the current page?",
    ["<frame>", "<iframe>", "<inline>", "<window>"],
    "b",
    "<iframe> (inline frame) embeds another document; <frame> is obsolete in HTML5.",
  ),
  tf(
    c1,
    "The <nav> element holds a block of navigation links.",
    true,
    "<nav> marks the main navigation of a page or section.",
  ),
  tf(
    c1,
    "The required attribute makes a form field optional.",
    false,
    "required makes the browser refuse to submit the form while the field is empty.",
  ),
  tf(
    c1,
    "A domain name such as sahyadri-jc.example is the human-readable address of a website.",
    true,
    "The Domain Name System translates domain names into the IP addresses of servers.",
  ),
  fb(
    c1,
    "The ____ element holds the footer of a page or section.",
    ["footer", "<footer>"],
    "A footer usually holds contact details, copyright and related links.",
  ),
  fb(
    c1,
    "The ____ attribute of the <form> tag names the page that processes the form data.",
    ["action"],
    "action gives the URL that receives the data; method says whether it is sent with GET or POST.",
  ),
  fb(
    c1,
    "The CSS ____ property places an element at the left or right with text flowing around it.",
    ["float"],
    "float: left or float: right takes the element out of the normal flow; clear stops the wrap.",
  ),
  ms2(
    c1,
    "Select two HTML5 semantic elements.",
    ["<header>", "<font>", "<article>", "<center>", "<b>"],
    ["a", "c"],
    "Semantic elements describe their content; <font> and <center> are obsolete presentational tags.",
  ),
  ms2(
    c1,
    "Select two attributes of the <video> tag.",
    ["controls", "href", "autoplay", "alt", "action"],
    ["a", "c"],
    "controls shows play and volume buttons and autoplay starts the video by itself.",
  ),
  ms3(
    c1,
    "Select three input types introduced in HTML5.",
    ["email", "circle", "number", "url", "square", "list"],
    ["a", "c", "d"],
    "HTML5 added email, number, url, date, color, range, search and tel.",
  ),
  ms3(
    c1,
    "Select three attributes of the <iframe> tag.",
    ["src", "width", "href", "height", "action", "method"],
    ["a", "b", "d"],
    "src names the embedded page and width and height set the frame's size.",
  ),
  mt(
    c1,
    "Match the HTML5 elements with their use.",
    ["<aside>", "<figure>", "<audio>", "<section>"],
    [
      "Plays sound",
      "Content related to the main content",
      "Self-contained image with its caption",
      "A thematic group of content",
    ],
    [2, 3, 1, 4],
    "<aside> holds side content, <figure> an illustration with <figcaption>, <audio> sound and <section> a group of content.",
  ),
  mt(
    c1,
    "Match the input types with what they accept.",
    ["email", "number", "color", "range"],
    [
      "A colour chosen from a picker",
      "A value chosen on a slider",
      "An e-mail address",
      "A numeric value",
    ],
    [3, 4, 1, 2],
    "Each HTML5 input type brings its own check and on-screen control.",
  ),
  sa(
    c1,
    "Explain the use of the <iframe> tag with its src, height and width attributes.",
    '<iframe> embeds another web page inside the current page. src gives the address of the page to show, height and width give the size of the frame in pixels or per cent. Example: <iframe src="timetable.html" width="600" height="300"></iframe>',
    [
      ["Use of <iframe>", 1],
      ["src explained", 1],
      ["height and width explained", 1],
    ],
    "An example tag with all three attributes earns the attribute marks.",
  ),
  sa(
    c1,
    "What are semantic elements? Give any two examples.",
    "Semantic elements clearly describe their meaning to both the browser and the developer, for example <header>, <nav>, <article>, <section>, <aside> and <footer>.",
    [
      ["Meaning of semantic elements", 1],
      ["Two examples", 1],
    ],
    "Non-semantic elements such as <div> and <span> say nothing about their content.",
  ),
  pg(
    c1,
    "html",
    "Write HTML code to create a form that accepts a student's name, e-mail address and date of birth, with a Submit button. Use suitable HTML5 input types.",
    HTML_PAGE,
    `<!DOCTYPE html>
<html>
<head>
  <title>Admission form</title>
</head>
<body>
  <form action="register.php" method="post">
    <label for="name">Name</label>
    <input type="text" id="name" name="name" required>
    <label for="email">E-mail</label>
    <input type="email" id="email" name="email" required>
    <label for="dob">Date of birth</label>
    <input type="date" id="dob" name="dob">
    <input type="submit" value="Submit">
  </form>
</body>
</html>`,
    [
      ["Form element with fields", 1],
      ["email and date input types", 1],
      ["Submit button", 1],
    ],
    "Labels tied to their fields with for and id make the form easier to use.",
  ),
  pg(
    c1,
    "html",
    "Write a program using HTML to create a page with a header, a navigation bar of three links and a footer, using HTML5 semantic elements.",
    HTML_PAGE,
    `<!DOCTYPE html>
<html>
<head>
  <title>Sahyadri Junior College</title>
</head>
<body>
  <header><h1>Sahyadri Junior College</h1></header>
  <nav>
    <a href="index.html">Home</a>
    <a href="courses.html">Courses</a>
    <a href="contact.html">Contact</a>
  </nav>
  <footer>Karve Road, Kothrud, Pune</footer>
</body>
</html>`,
    [
      ["<header> with a heading", 1],
      ["<nav> with three links", 1],
      ["<footer>", 1],
    ],
    'Semantic elements replace the old <div id="header"> pattern.',
  ),

  // 2. Introduction to SEO
  sc(
    c2,
    "SEO stands for:",
    [
      "Search Engine Optimization",
      "Search Entry Organisation",
      "Site Engine Operation",
      "Secure Engine Output",
    ],
    "a",
    "Search Engine Optimization improves a site's visibility in unpaid search results.",
  ),
  sc(
    c2,
    "Which technique goes against search engine guidelines?",
    [
      "Keyword stuffing",
      "Writing original content",
      "Using meta descriptions",
      "Fast page loading",
    ],
    "a",
    "Stuffing a page with repeated keywords is a black hat technique that search engines penalise.",
  ),
  sc(
    c2,
    "Which of these is an SEO tool?",
    ["Google Search Console", "MS Paint", "Notepad", "Calculator"],
    "a",
    "Search Console reports how a site appears in search and which pages are indexed.",
  ),
  tf(
    c2,
    "White hat SEO follows the rules of search engines.",
    true,
    "White hat techniques aim at real users: useful content, good structure, honest links.",
  ),
  tf(
    c2,
    "Off-page SEO includes work done outside your own website, such as earning backlinks.",
    true,
    "Backlinks, social media sharing and guest articles are off-page activities.",
  ),
  tf(
    c2,
    "Hiding text in the same colour as the background is a white hat technique.",
    false,
    "Hidden text is a black hat trick and can get a site removed from the index.",
  ),
  fb(
    c2,
    "____ SEO uses techniques that break search engine rules to rank quickly.",
    ["Black hat", "black-hat"],
    "Black hat SEO may give a short-lived rise, followed by penalties.",
  ),
  fb(
    c2,
    "A link from another website to your website is called a ____.",
    ["backlink", "back link", "inbound link"],
    "Backlinks from trusted sites tell search engines that a page is useful.",
  ),
  fb(
    c2,
    "The ____ tag in the <head> section gives search engines a short summary of the page.",
    ["meta", "<meta>", "meta description"],
    '<meta name="description" content="…"> often appears under the title in search results.',
  ),
  ms2(
    c2,
    "Select two on-page SEO techniques.",
    [
      "Keywords in the page title",
      "Social media sharing",
      "Meta description",
      "Guest posting on other blogs",
      "Link building",
    ],
    ["a", "c"],
    "On-page techniques change the page itself; the others happen on other sites.",
  ),
  ms2(
    c2,
    "Select two black hat SEO techniques.",
    ["Keyword stuffing", "Quality content", "Cloaking", "XML sitemaps", "Fast loading pages"],
    ["a", "c"],
    "Cloaking shows search engines different content from what users see.",
  ),
  ms3(
    c2,
    "Select three search engines.",
    ["Google", "Bing", "Windows", "DuckDuckGo", "Excel", "Linux"],
    ["a", "b", "d"],
    "Windows and Linux are operating systems and Excel a spreadsheet.",
  ),
  ms3(
    c2,
    "Select three factors that help a page rank better.",
    [
      "Relevant content",
      "Mobile-friendly design",
      "Hidden text",
      "Fast loading speed",
      "Duplicate content",
      "Broken links",
    ],
    ["a", "b", "d"],
    "Search engines reward pages that serve users well; hidden text, copies and broken links harm ranking.",
  ),
  mt(
    c2,
    "Match the SEO terms with their meaning.",
    ["Keyword", "Backlink", "Crawler", "SERP"],
    [
      "The page of results a search engine shows",
      "A program that visits and reads web pages",
      "A word or phrase people type to search",
      "A link to your site from another site",
    ],
    [3, 4, 2, 1],
    "Crawlers read pages, which are indexed and then ranked on the search engine results page (SERP).",
  ),
  mt(
    c2,
    "Match the kinds of SEO with an example.",
    ["White hat", "Black hat", "On-page", "Off-page"],
    [
      "Keyword stuffing",
      "Social bookmarking",
      "Writing original content",
      "Title and heading tags",
    ],
    [3, 1, 4, 2],
    "Original content is white hat, stuffing black hat, title tags on-page and bookmarking off-page.",
  ),
  sa(
    c2,
    "Differentiate between white hat SEO and black hat SEO.",
    "White hat SEO follows search engine guidelines and aims at users, for example original content and proper headings; results are slow but lasting. Black hat SEO breaks the guidelines to trick search engines, for example keyword stuffing and cloaking; it can bring penalties or removal from the index.",
    [
      ["White hat explained with an example", 1],
      ["Black hat explained with an example", 1],
    ],
    "Give one example of each.",
  ),
  sa(
    c2,
    "Explain any three on-page SEO techniques.",
    "Title tag: a short, unique title containing the main keyword. Meta description: a summary shown in results that invites clicks. Headings and content: use <h1>–<h3> with keywords in natural, original text; also descriptive URLs and alt text for images.",
    [
      ["First technique", 1],
      ["Second technique", 1],
      ["Third technique", 1],
    ],
    "Any three of title, meta description, headings, URL structure, image alt text and internal links.",
  ),

  // 3. Advanced JavaScript
  sc(
    c3,
    "Which event occurs when the user clicks an HTML element?",
    ["onmouseover", "onchange", "onclick", "onload"],
    "c",
    "onclick runs its handler when the element is clicked.",
  ),
  sc(
    c3,
    "Which method shows a dialog box with OK and Cancel buttons?",
    ["alert()", "confirm()", "prompt()", "write()"],
    "b",
    "confirm() returns true for OK and false for Cancel; alert() has only OK.",
  ),
  sc(
    c3,
    "Which built-in object is used to work with dates and times?",
    ["Math", "String", "Date", "Array"],
    "c",
    "new Date() gives the current date and time; getFullYear() and getMonth() read its parts.",
  ),
  tf(
    c3,
    "JavaScript is a case-sensitive language.",
    true,
    "total and Total are two different variables.",
  ),
  tf(
    c3,
    "The onblur event occurs when an element gets focus.",
    false,
    "onblur occurs when the element loses focus; onfocus when it gets focus.",
  ),
  tf(
    c3,
    "Math.round(4.6) returns 5.",
    true,
    "round() goes to the nearest whole number; 4.5 and above round up.",
  ),
  fb(
    c3,
    "The ____ event occurs when a web page has finished loading.",
    ["onload"],
    '<body onload="init()"> runs init once the page and its images are loaded.',
  ),
  fb(
    c3,
    "The ____ property of a string gives the number of characters in it.",
    ["length"],
    '"Pune".length is 4. length is a property, so it is written without brackets.',
  ),
  fb(
    c3,
    'document.____("result") returns the element whose id is result.',
    ["getElementById"],
    "getElementById is the usual way to reach one element of the page.",
  ),
  ms2(
    c3,
    "Select two mouse events.",
    ["onmouseover", "onload", "onclick", "onkeypress", "onsubmit"],
    ["a", "c"],
    "onload is a window event, onkeypress a keyboard event and onsubmit a form event.",
  ),
  ms2(
    c3,
    "Select two methods of the window object.",
    ["alert()", "toUpperCase()", "prompt()", "push()", "sqrt()"],
    ["a", "c"],
    "alert() and prompt() belong to window; the others belong to String, Array and Math.",
  ),
  ms3(
    c3,
    "Select three methods of the Math object.",
    [
      "Math.sqrt()",
      "Math.max()",
      "Math.concat()",
      "Math.random()",
      "Math.charAt()",
      "Math.split()",
    ],
    ["a", "b", "d"],
    "concat, charAt and split are String methods.",
  ),
  ms3(
    c3,
    "Select three methods of the String object.",
    ["toUpperCase()", "charAt()", "sqrt()", "indexOf()", "pop()", "floor()"],
    ["a", "b", "d"],
    "sqrt and floor belong to Math and pop to Array.",
  ),
  mt(
    c3,
    "Match the events with when they occur.",
    ["onchange", "onfocus", "onblur", "onsubmit"],
    [
      "An element loses focus",
      "A form is submitted",
      "The value of an element changes",
      "An element gets focus",
    ],
    [3, 4, 1, 2],
    "Form fields raise focus, blur and change events; the form raises submit.",
  ),
  mt(
    c3,
    "Match the expressions with their results.",
    ["Math.ceil(4.2)", "Math.floor(4.8)", '"IT".toLowerCase()', "Math.abs(-7)"],
    ["7", "5", "it", "4"],
    [2, 4, 3, 1],
    "ceil rounds up, floor rounds down, toLowerCase changes the case and abs drops the sign.",
  ),
  sa(
    c3,
    "Explain any three methods of the String object with examples.",
    'toUpperCase() converts to capitals: "pune".toUpperCase() gives "PUNE". charAt(i) gives the character at position i: "Pune".charAt(1) gives "u". indexOf(s) gives the position of s: "Pune".indexOf("n") gives 2 (-1 when absent).',
    [
      ["First method with an example", 1],
      ["Second method with an example", 1],
      ["Third method with an example", 1],
    ],
    "Positions in a string start at 0.",
  ),
  sa(
    c3,
    "What is an event? Explain the onclick and onload events.",
    'An event is an action the browser can respond to, such as a click, a key press or a page finishing loading. onclick occurs when the user clicks an element, e.g. <button onclick="show()">. onload occurs when the page has finished loading, e.g. <body onload="start()">.',
    [
      ["Meaning of an event", 1],
      ["onclick explained", 1],
      ["onload explained", 1],
    ],
    "An event handler is the function that runs when the event occurs.",
  ),
  pg(
    c3,
    "javascript",
    "Write a JavaScript program that accepts a number from the user and shows whether it is even or odd.",
    HTML_PAGE,
    `<!DOCTYPE html>
<html>
<head>
  <title>Even or odd</title>
</head>
<body>
  <script>
    var n = parseInt(prompt("Enter a number"));
    if (n % 2 == 0) {
      alert(n + " is even");
    } else {
      alert(n + " is odd");
    }
  </script>
</body>
</html>`,
    [
      ["Number read with prompt and parseInt", 1],
      ["Remainder test with %", 1],
      ["Result shown for both cases", 1],
    ],
    "n % 2 is 0 for even numbers. Without parseInt the value stays text.",
  ),
  pg(
    c3,
    "javascript",
    "Write a JavaScript function that checks whether the word typed in a text box is a palindrome and shows the result when a button is clicked.",
    HTML_PAGE,
    `<!DOCTYPE html>
<html>
<head>
  <title>Palindrome</title>
  <script>
    function check() {
      var word = document.getElementById("word").value;
      var reversed = word.split("").reverse().join("");
      if (word == reversed) {
        alert(word + " is a palindrome");
      } else {
        alert(word + " is not a palindrome");
      }
    }
  </script>
</head>
<body>
  <input type="text" id="word">
  <button onclick="check()">Check</button>
</body>
</html>`,
    [
      ["Value read through getElementById", 1],
      ["String reversed and compared", 1],
      ["Function called from the button's onclick", 1],
    ],
    'split("") makes an array of characters, reverse() turns it round and join("") makes it a string again.',
  ),

  // 4. Emerging Technologies
  sc(
    c4,
    "Which technology keeps records in linked blocks that are very hard to change?",
    ["Blockchain", "Cloud storage", "Spreadsheet", "E-mail"],
    "a",
    "Each block holds the hash of the previous one, so changing one block breaks the chain.",
  ),
  sc(
    c4,
    "IoT stands for:",
    ["Internet of Things", "Input of Technology", "Integration of Tools", "Internet of Time"],
    "a",
    "The Internet of Things connects everyday devices so they can send and receive data.",
  ),
  sc(
    c4,
    "Which technology adds digital information to the real world seen through a camera?",
    ["Virtual reality", "Augmented reality", "3D printing", "Big data"],
    "b",
    "Augmented reality overlays the real view; virtual reality replaces it.",
  ),
  tf(
    c4,
    "Machine learning lets computers learn from data without a rule being written for every case.",
    true,
    "A model is trained on examples and then predicts for new data.",
  ),
  tf(
    c4,
    "Virtual reality places the user in a completely computer-generated environment.",
    true,
    "A headset shows a 3D world that responds to the user's movements.",
  ),
  tf(
    c4,
    "5G mobile networks are slower than 4G networks.",
    false,
    "5G offers higher speeds and lower delay than 4G.",
  ),
  fb(
    c4,
    "____ is the branch of computer science that makes machines think and act like humans.",
    ["Artificial Intelligence", "AI"],
    "AI covers learning, reasoning, understanding language and seeing.",
  ),
  fb(
    c4,
    "Very large and complex collections of data are called ____.",
    ["big data"],
    "Big data is described by its volume, velocity and variety.",
  ),
  fb(
    c4,
    "A ____ printer builds a solid object layer by layer from a digital model.",
    ["3D", "3-D"],
    "3D printing is also called additive manufacturing.",
  ),
  ms2(
    c4,
    "Select two applications of IoT.",
    [
      "Smart home appliances",
      "Printing a letter",
      "Smart traffic signals",
      "Typing a document",
      "Drawing in a paint program",
    ],
    ["a", "c"],
    "IoT devices sense and share data over a network without a person operating them.",
  ),
  ms2(
    c4,
    "Select two features of a blockchain.",
    [
      "Decentralised",
      "Easily edited by anyone",
      "Transparent",
      "Stored on one central server",
      "Works without a network",
    ],
    ["a", "c"],
    "Copies of the ledger are shared by many computers and every change is visible.",
  ),
  ms3(
    c4,
    "Select three applications of artificial intelligence.",
    ["Chatbots", "Voice assistants", "Keyboard", "Self-driving cars", "Mouse", "Monitor"],
    ["a", "b", "d"],
    "Chatbots, voice assistants and self-driving cars make decisions from data; the others are hardware devices.",
  ),
  ms3(
    c4,
    "Select three characteristics of big data.",
    ["Volume", "Velocity", "Vacuum", "Variety", "Vertex", "Voltage"],
    ["a", "b", "d"],
    "The three Vs of big data are volume, velocity and variety.",
  ),
  mt(
    c4,
    "Match the technologies with an example.",
    ["Artificial intelligence", "Internet of Things", "Augmented reality", "3D printing"],
    [
      "A smart watch sending heart-rate data to a phone",
      "A program that plays chess",
      "Making an artificial limb layer by layer",
      "A phone game that shows virtual creatures in the street",
    ],
    [2, 1, 4, 3],
    "Each example uses the technology's defining idea.",
  ),
  mt(
    c4,
    "Match the terms with their meaning.",
    ["Cloud computing", "Machine learning", "Virtual reality", "Blockchain"],
    [
      "A computer-generated 3D world",
      "Computing services over the Internet",
      "A shared ledger of linked blocks",
      "Learning patterns from data",
    ],
    [2, 4, 1, 3],
    "These four technologies appear in the chapter's introduction.",
  ),
  sa(
    c4,
    "What is the Internet of Things? Give any two applications.",
    "The Internet of Things is a network of physical objects fitted with sensors, software and connectivity so that they collect and exchange data without human help. Applications: smart homes, smart agriculture (soil moisture sensors), health monitoring, smart cities and traffic control.",
    [
      ["Meaning of IoT", 1],
      ["Two applications", 1],
    ],
    "Any two real applications are accepted.",
  ),
  sa(
    c4,
    "Explain any three applications of artificial intelligence in daily life.",
    "Voice assistants understand spoken requests and answer them. Navigation apps predict traffic and suggest the fastest route. E-mail spam filters learn which messages are unwanted. Other examples: recommendations in shopping and video apps, face unlock on phones.",
    [
      ["First application", 1],
      ["Second application", 1],
      ["Third application", 1],
    ],
    "Each application should say what the AI decides or predicts.",
  ),

  // 5. Server-Side Scripting (PHP)
  sc(
    c5,
    "Every PHP variable name begins with the symbol:",
    ["#", "$", "@", "&"],
    "b",
    "PHP variables are written like $name or $total.",
  ),
  sc(
    c5,
    "Which PHP function returns the length of a string?",
    ["strlen()", "count()", "strrev()", "length()"],
    "a",
    'strlen("Pune") returns 4; count() counts the elements of an array.',
  ),
  sc(
    c5,
    'Which superglobal holds form data sent with method="post"?',
    ["$_GET", "$_POST", "$_SERVER", "$_FILES"],
    "b",
    "$_POST holds the fields of a form submitted with the POST method.",
  ),
  tf(
    c5,
    "PHP code runs on the web server, not in the browser.",
    true,
    "The server runs the script and sends only the resulting HTML to the browser.",
  ),
  tf(c5, "A PHP statement ends with a colon.", false, "A PHP statement ends with a semicolon (;)."),
  tf(
    c5,
    "An associative array uses named keys.",
    true,
    'Example: $marks = array("Riya" => 82, "Neha" => 76);',
  ),
  fb(
    c5,
    "PHP stands for ____.",
    ["PHP: Hypertext Preprocessor", "Hypertext Preprocessor"],
    "The name is recursive: PHP: Hypertext Preprocessor.",
  ),
  fb(
    c5,
    "The PHP function ____ reverses a string.",
    ["strrev", "strrev()"],
    'strrev("IT") returns "TI".',
  ),
  fb(
    c5,
    "The ____ statement sends one or more strings to the output in PHP.",
    ["echo"],
    'echo "Hello"; prints Hello; print works alike but takes one argument.',
  ),
  ms2(
    c5,
    "Select two kinds of arrays in PHP.",
    ["Indexed array", "Linked array", "Associative array", "Binary array", "Pointer array"],
    ["a", "c"],
    "PHP has indexed, associative and multidimensional arrays.",
  ),
  ms2(
    c5,
    "Select two ways of keeping a visitor's data across pages.",
    ["Session", "Loop", "Cookie", "Constant", "Comment"],
    ["a", "c"],
    "A session keeps data on the server; a cookie keeps it in the browser.",
  ),
  ms3(
    c5,
    "Select three PHP string functions.",
    ["strlen()", "str_word_count()", "array_push()", "strtoupper()", "sort()", "count()"],
    ["a", "b", "d"],
    "array_push, sort and count work on arrays.",
  ),
  ms3(
    c5,
    "Select three valid PHP variable names.",
    ["$marks", "$_total", "2name", "$studentName", "$roll-no", "#age"],
    ["a", "b", "d"],
    "A variable starts with $ followed by a letter or underscore; hyphens are not allowed.",
  ),
  mt(
    c5,
    "Match the PHP functions with their use.",
    ["strlen()", "strtoupper()", "str_word_count()", "strrev()"],
    [
      "Counts the words in a string",
      "Reverses a string",
      "Gives the number of characters",
      "Converts to capital letters",
    ],
    [3, 4, 1, 2],
    "These four string functions are the ones the textbook lists.",
  ),
  mt(
    c5,
    "Match the superglobals with what they hold.",
    ["$_GET", "$_POST", "$_COOKIE", "$_SESSION"],
    [
      "Values stored in the current session",
      "Data sent in the URL's query string",
      "Small pieces of data stored by the browser",
      "Form data sent in the request body",
    ],
    [2, 4, 3, 1],
    "GET data is visible in the address bar; POST data is not.",
  ),
  sa(
    c5,
    "Explain the difference between the GET and POST methods.",
    "GET sends form data in the URL's query string: it is visible, limited in length and can be bookmarked, so it suits searches. POST sends the data in the body of the request: it is not shown in the URL, has no practical size limit and suits passwords and forms that change data. In PHP they are read with $_GET and $_POST.",
    [
      ["GET explained", 1],
      ["POST explained", 1],
      ["When to use each", 1],
    ],
    "Mention visibility and size for both methods.",
  ),
  sa(
    c5,
    "What is a session in PHP? How is a session started?",
    'A session stores a visitor\'s information on the server so that it is available on every page of the website until the browser closes or the session is destroyed. It is started with session_start() at the top of the script, and values are kept in $_SESSION, e.g. $_SESSION["user"] = "Riya";',
    [
      ["Meaning of a session", 1],
      ["session_start() and $_SESSION", 1],
    ],
    "session_start() must come before any HTML output.",
  ),
  pg(
    c5,
    "php",
    "Write a PHP program to check whether a given number is a palindrome.",
    "<?php\n$n = 121;\n\n?>",
    `<?php
$n = 121;
$original = $n;
$reverse = 0;
while ($n > 0) {
  $reverse = $reverse * 10 + $n % 10;
  $n = (int)($n / 10);
}
if ($original == $reverse) {
  echo "$original is a palindrome";
} else {
  echo "$original is not a palindrome";
}
?>`,
    [
      ["Digits reversed with a loop", 1],
      ["Comparison with the original number", 1],
      ["Result printed with echo", 1],
    ],
    "strrev((string)$n) == (string)$n is an accepted shorter answer.",
  ),
  pg(
    c5,
    "php",
    "Write a PHP program that stores four students' names and marks in an associative array and shows them in a table.",
    "<?php\n\n?>",
    `<?php
$marks = array("Riya" => 82, "Neha" => 76, "Omkar" => 91, "Sai" => 68);
echo "<table border='1'>";
echo "<tr><th>Name</th><th>Marks</th></tr>";
foreach ($marks as $name => $m) {
  echo "<tr><td>$name</td><td>$m</td></tr>";
}
echo "</table>";
?>`,
    [
      ["Associative array of four entries", 1],
      ["foreach over keys and values", 1],
      ["Table printed with echo", 1],
    ],
    "foreach ($array as $key => $value) reads both the key and the value.",
  ),

  // 6. E-Commerce and E-Governance
  sc(
    c6,
    "A person buying a pair of shoes from an online store is an example of:",
    ["B2B", "B2C", "C2C", "G2G"],
    "b",
    "Business to Consumer: a company sells directly to an individual.",
  ),
  sc(
    c6,
    "Selling a used bicycle to another person through a website is:",
    ["B2C", "C2C", "B2B", "G2C"],
    "b",
    "Consumer to Consumer: individuals trade with each other through a platform.",
  ),
  sc(
    c6,
    "Filing an income tax return online is an example of:",
    ["G2C", "B2B", "C2C", "G2G"],
    "a",
    "Government to Citizen services let people deal with the government online.",
  ),
  tf(
    c6,
    "E-governance uses ICT to deliver government services to citizens.",
    true,
    "Examples are online certificates, land records and bill payments.",
  ),
  tf(
    c6,
    "NEFT is a way of transferring money between bank accounts electronically.",
    true,
    "National Electronic Funds Transfer settles payments in half-hourly batches.",
  ),
  tf(
    c6,
    "In B2B e-commerce, a business sells directly to individual customers.",
    false,
    "B2B is trade between businesses, such as a manufacturer selling to a wholesaler.",
  ),
  fb(
    c6,
    "The long form of EDI is ____.",
    ["Electronic Data Interchange"],
    "EDI lets companies exchange documents such as orders and invoices in a standard format.",
  ),
  fb(
    c6,
    "____ is the buying and selling of goods and services with mobile phones.",
    ["M-commerce", "mobile commerce"],
    "M-commerce includes mobile banking, ticket booking and UPI payments.",
  ),
  fb(
    c6,
    "UPI stands for Unified Payments ____.",
    ["Interface"],
    "UPI links bank accounts to a mobile app for instant payments.",
  ),
  ms2(
    c6,
    "Select two electronic payment systems.",
    ["UPI", "EDI", "NEFT", "SEO", "URL"],
    ["a", "c"],
    "UPI and NEFT move money; EDI exchanges documents.",
  ),
  ms2(
    c6,
    "Select two models of e-governance.",
    ["G2C", "C2C", "G2B", "B2C", "P2P"],
    ["a", "c"],
    "E-governance models start with G: G2C, G2B, G2G and G2E.",
  ),
  ms3(
    c6,
    "Select three advantages of e-commerce.",
    [
      "Open at all hours",
      "Needs a physical shop",
      "Reaches customers everywhere",
      "Lower running costs",
      "Accepts only cash",
      "Limited choice of products",
    ],
    ["a", "c", "d"],
    "An online store never closes, reaches far and saves the costs of a shop.",
  ),
  ms3(
    c6,
    "Select three e-governance services.",
    [
      "Applying for a passport online",
      "Online gaming",
      "Paying the electricity bill online",
      "Viewing land records (7/12 extract) online",
      "Chatting on social media",
      "Streaming music",
    ],
    ["a", "c", "d"],
    "These services are offered by government departments through their portals.",
  ),
  mt(
    c6,
    "Match the e-commerce models with an example.",
    ["B2B", "B2C", "C2C", "C2B"],
    [
      "A freelancer offering design work to companies",
      "A manufacturer selling to a wholesaler",
      "A student selling old books to another student online",
      "A shop selling shoes online to customers",
    ],
    [2, 4, 3, 1],
    "The first letter says who sells and the last who buys.",
  ),
  mt(
    c6,
    "Match the e-governance models with their meaning.",
    ["G2C", "G2B", "G2G", "G2E"],
    [
      "Government to its employees",
      "Government to other government offices",
      "Government to businesses",
      "Government to citizens",
    ],
    [4, 3, 2, 1],
    "G2E covers services such as online salary slips for government staff.",
  ),
  sa(
    c6,
    "What is e-commerce? Explain any two of its disadvantages.",
    "E-commerce is the buying and selling of goods and services over the Internet. Disadvantages: customers cannot touch or try products before buying; there is a risk of fraud and data theft; delivery takes time; it needs Internet access and some digital skill.",
    [
      ["Meaning of e-commerce", 1],
      ["First disadvantage", 1],
      ["Second disadvantage", 1],
    ],
    "Any two disadvantages with a short explanation.",
  ),
  sa(
    c6,
    "Explain any two e-governance services offered to citizens in Maharashtra.",
    "Aaple Sarkar: citizens apply online for certificates such as income and domicile certificates and track them. Mahabhulekh: land records such as the 7/12 extract can be viewed online. Others: online electricity bill payment, DigiLocker for documents.",
    [
      ["First service explained", 1],
      ["Second service explained", 1],
    ],
    "Any two real services with what they offer.",
  ),
];
