import type { ClassLevel } from "../../core/service/catalogue/records";
import type { Curriculum } from "./types";

interface ChapterPlan {
  key: string;
  title: string;
  page: number;
  topics: string[];
  outcomes: string[];
}

// The Board's Information Technology syllabus for the Science stream (revised 2019 for XI and
// 2020 for XII): chapter keys, textbook topics and learning outcomes as the textbook states them.
const chaptersXI: ChapterPlan[] = [
  {
    key: "xi-c1-basics-of-it",
    title: "Basics of Information Technology",
    page: 1,
    topics: [
      "Data and information",
      "Components of a computer system",
      "Number systems",
      "Computer networks and protocols",
      "Cloud computing",
      "Operating systems and Linux commands",
    ],
    outcomes: [
      "Distinguish data from information and describe the components of a computer system.",
      "Convert numbers between the decimal, binary, octal and hexadecimal systems.",
      "Explain network types, common protocols and cloud service models.",
      "Use basic Linux commands to work with files and directories.",
    ],
  },
  {
    key: "xi-c2-introduction-to-dbms",
    title: "Introduction to DBMS",
    page: 33,
    topics: [
      "Database and DBMS",
      "Relational model: tables, rows, columns",
      "Keys",
      "SQL data types",
      "DDL and DML commands",
    ],
    outcomes: [
      "Explain the need for a DBMS and the terms of the relational model.",
      "Identify primary, candidate and foreign keys of a table.",
      "Create and alter tables with suitable data types and constraints.",
      "Insert, update, delete and query rows with SQL.",
    ],
  },
  {
    key: "xi-c3-impressive-web-designing",
    title: "Impressive Web Designing",
    page: 61,
    topics: [
      "HTML page structure",
      "Text formatting, lists and hyperlinks",
      "Images and tables",
      "CSS: inline, internal and external style sheets",
      "CSS position and float",
      "Web hosting and publishing",
    ],
    outcomes: [
      "Write well-formed HTML pages with headings, lists, links, images and tables.",
      "Style pages with inline, internal and external CSS.",
      "Place elements with the CSS position and float properties.",
      "Describe how a website is hosted and published.",
    ],
  },
  {
    key: "xi-c4-cyber-law",
    title: "Cyber Law",
    page: 97,
    topics: [
      "Cyber crime and its types",
      "Information Technology Act, 2000",
      "Intellectual property rights",
      "Ethics and safe use of the Internet",
    ],
    outcomes: [
      "Recognise common cyber crimes such as phishing, hacking and cyber stalking.",
      "State the purpose and main provisions of the IT Act, 2000.",
      "Explain copyright, patents and trademarks.",
      "Follow ethical and safe practices online.",
    ],
  },
];

const chaptersXII: ChapterPlan[] = [
  {
    key: "xii-c1-advanced-web-designing",
    title: "Advanced Web Designing",
    page: 1,
    topics: [
      "HTML5 semantic elements",
      "HTML5 forms and input types",
      "Audio, video and inline frames",
      "CSS3 layout",
      "Domain names and web hosting",
    ],
    outcomes: [
      "Structure pages with HTML5 semantic elements.",
      "Build forms with HTML5 input types and validation attributes.",
      "Embed audio, video and inline frames.",
      "Explain domain names and the steps of hosting a website.",
    ],
  },
  {
    key: "xii-c2-introduction-to-seo",
    title: "Introduction to SEO",
    page: 27,
    topics: [
      "How search engines work",
      "On-page and off-page SEO",
      "White hat and black hat SEO",
      "SEO tools",
    ],
    outcomes: [
      "Explain how search engines crawl, index and rank pages.",
      "Apply on-page and off-page optimisation techniques.",
      "Distinguish white hat from black hat practices.",
    ],
  },
  {
    key: "xii-c3-advanced-javascript",
    title: "Advanced JavaScript",
    page: 45,
    topics: [
      "Functions and events",
      "Document Object Model",
      "Built-in objects: String, Math, Array, Date",
      "Window object and dialog boxes",
      "Form validation",
    ],
    outcomes: [
      "Write functions and handle mouse, keyboard and form events.",
      "Read and change page elements through the DOM.",
      "Use the String, Math, Array and Date objects.",
      "Validate form input before it is submitted.",
    ],
  },
  {
    key: "xii-c4-emerging-technologies",
    title: "Emerging Technologies",
    page: 83,
    topics: [
      "Artificial intelligence and machine learning",
      "Internet of Things",
      "Blockchain",
      "Virtual and augmented reality",
      "Big data, cloud and 3D printing",
    ],
    outcomes: [
      "Describe artificial intelligence and machine learning with everyday examples.",
      "Explain the Internet of Things and its applications.",
      "Explain how a blockchain keeps records safe.",
      "Compare virtual reality, augmented reality and other emerging technologies.",
    ],
  },
  {
    key: "xii-c5-server-side-scripting-php",
    title: "Server-Side Scripting (PHP)",
    page: 103,
    topics: [
      "PHP syntax, variables and data types",
      "Control structures and functions",
      "Arrays",
      "String functions",
      "Forms, superglobals, sessions and cookies",
    ],
    outcomes: [
      "Write PHP scripts with variables, operators and control structures.",
      "Use indexed and associative arrays and string functions.",
      "Process form data with $_GET and $_POST.",
      "Keep state across pages with sessions and cookies.",
    ],
  },
  {
    key: "xii-c6-e-commerce-and-e-governance",
    title: "E-Commerce and E-Governance",
    page: 135,
    topics: [
      "E-commerce and its models",
      "M-commerce",
      "Electronic payment systems",
      "E-governance and its models",
    ],
    outcomes: [
      "Classify e-commerce transactions into B2B, B2C, C2C and C2B.",
      "Describe electronic payment systems such as NEFT, RTGS, IMPS and UPI.",
      "Explain e-governance models with examples from Maharashtra and India.",
    ],
  },
];

export const CURRICULUM_IDS: Record<ClassLevel, string> = { 11: "cur_it_xi", 12: "cur_it_xii" };

function build(level: ClassLevel, chapters: ChapterPlan[]): Curriculum {
  const roman = level === 11 ? "xi" : "xii";
  return {
    version: {
      id: CURRICULUM_IDS[level],
      academicYearId: "ay_2026",
      referenceKey: `msbshse-hsc-it-${roman}`,
      board: "MSBSHSE",
      classLevel: level,
      stream: "science",
      subjectCode: "IT",
      medium: "en",
      edition: level === 11 ? "2019" : "2020",
      seedStatus: "complete",
      selectedTracks: [],
      enrichmentTracks: [],
      frozenScopeRevision: null,
      revision: 1,
    },
    items: chapters.flatMap((c) => [
      {
        sourceKey: c.key,
        parentKey: null,
        kind: "chapter",
        title: c.title,
        pdfPage: c.page,
        required: true,
        review: null,
      },
      ...c.topics.map((title, i) => ({
        sourceKey: `${c.key}-t${i + 1}`,
        parentKey: c.key,
        kind: "topic",
        title,
        pdfPage: null,
        required: true,
        review: null,
      })),
    ]),
    outcomes: chapters.flatMap((c) =>
      c.outcomes.map((text, i) => ({
        outcomeKey: `${c.key}-o${i + 1}`,
        chapterKey: c.key,
        text,
        origin: "board",
      })),
    ),
    scopeRevisions: [],
    warnings: [],
  };
}

/** The school's two curricula, XI then XII. A fresh copy each call: callers may keep it. */
export function createCurricula(): Curriculum[] {
  return [build(11, chaptersXI), build(12, chaptersXII)];
}

export const chapterTitles: Readonly<Record<string, string>> = Object.fromEntries(
  [...chaptersXI, ...chaptersXII].map((c) => [c.key, c.title]),
);
