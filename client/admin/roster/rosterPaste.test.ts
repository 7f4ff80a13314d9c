import { readPastedRoster, rollNumberOf } from "./rosterPaste";

const rowsOf = (text: string) => readPastedRoster(text).rows;

describe("roll numbers", () => {
  it.each([
    ["12", 12],
    [" 12 ", 12],
    ["12a", 12],
    ["007", 7],
    ["999999", 999999],
    ["1234567", null],
    ["-5", null],
    ["+5", null],
    ["abc", null],
    ["", null],
    ["١٢", null],
    ["१२", null],
  ])("%j gives %j", (field, expected) => {
    expect(rollNumberOf(field)).toBe(expected);
  });
});

describe("typed roster lines", () => {
  it.each([
    [
      "a full line followed by a blank line",
      "12, Aarav Joshi, 2009-04-12\n\n",
      [{ rollNumber: 12, displayName: "Aarav Joshi", dateOfBirth: "2009-04-12" }],
    ],
    [
      "CRLF line ends and blank lines between rows",
      "1, Sai Deshmukh, 2009-01-02\r\n\r\n   \r\n2, Om Kale, 2009-03-04\r\n",
      [
        { rollNumber: 1, displayName: "Sai Deshmukh", dateOfBirth: "2009-01-02" },
        { rollNumber: 2, displayName: "Om Kale", dateOfBirth: "2009-03-04" },
      ],
    ],
    [
      "a first field of letters only, on a line with a date, is a row",
      "ab, Riya More, 2009-05-06",
      [{ rollNumber: null, displayName: "Riya More", dateOfBirth: "2009-05-06" }],
    ],
    [
      "an unquoted comma in a name cuts it there",
      "4, Patil, Sunil Rao, 2009-05-06",
      [{ rollNumber: 4, displayName: "Patil", dateOfBirth: "Sunil Rao" }],
    ],
    [
      "a quoted name keeps its comma and its doubled quotes",
      '4, "Sharma, Priya", 2009-05-06\n5,"Om ""Tiger"" Kale",2009-05-07',
      [
        { rollNumber: 4, displayName: "Sharma, Priya", dateOfBirth: "2009-05-06" },
        { rollNumber: 5, displayName: 'Om "Tiger" Kale', dateOfBirth: "2009-05-07" },
      ],
    ],
    [
      "a quote that never closes is only a character",
      '6, O"Brien Kale, 2009-05-06\n7, "Om Kale, 2009-05-07',
      [
        { rollNumber: 6, displayName: 'O"Brien Kale', dateOfBirth: "2009-05-06" },
        { rollNumber: 7, displayName: '"Om Kale', dateOfBirth: "2009-05-07" },
      ],
    ],
    [
      "roll number and name only",
      "5, तन्वी भोसले",
      [{ rollNumber: 5, displayName: "तन्वी भोसले", dateOfBirth: null }],
    ],
    [
      "an impossible date is sent as typed for the service to judge",
      "6, Om Kale, 2009-02-30\n7, Sai Kale, 30/02/2009",
      [
        { rollNumber: 6, displayName: "Om Kale", dateOfBirth: "2009-02-30" },
        { rollNumber: 7, displayName: "Sai Kale", dateOfBirth: "30/02/2009" },
      ],
    ],
    [
      "duplicate roll numbers are both sent",
      "7, A B, 2009-01-01\n7, C D, 2009-01-01",
      [
        { rollNumber: 7, displayName: "A B", dateOfBirth: "2009-01-01" },
        { rollNumber: 7, displayName: "C D", dateOfBirth: "2009-01-01" },
      ],
    ],
    ["a lone roll number", "8", [{ rollNumber: 8, displayName: "", dateOfBirth: null }]],
    ["only blank lines", "\n \r\n\t\n", []],
  ])("%s", (_, text, rows) => {
    expect(rowsOf(text)).toEqual(rows);
  });
});

describe("rosters copied from a spreadsheet", () => {
  // What a spreadsheet puts on the clipboard: tabs between cells, CRLF after every row (the last
  // too), a heading row, empty rows as their tabs, and dates as the cells show them.
  const sheet = [
    "Roll No.\tStudent Name\tDate of Birth",
    "1\tअनुष्का पवार\t14/05/2009",
    "\t\t",
    "2\tSharma, Priya\t4-5-2009",
    '3\t"Kale\nOm"\t2009-01-09',
    "",
    "4\tVedant Joshi\t14-May-2009",
    "5, Typed Line, 01.06.2009",
  ].join("\r\n");

  it("skips the heading and empty rows, keeps commas in cells and converts day-first dates", () => {
    const read = readPastedRoster(`${sheet}\r\n`);
    expect(read.rows).toEqual([
      { rollNumber: 1, displayName: "अनुष्का पवार", dateOfBirth: "2009-05-14" },
      { rollNumber: 2, displayName: "Sharma, Priya", dateOfBirth: "2009-05-04" },
      { rollNumber: 3, displayName: "Kale Om", dateOfBirth: "2009-01-09" },
      { rollNumber: 4, displayName: "Vedant Joshi", dateOfBirth: "2009-05-14" },
      { rollNumber: 5, displayName: "Typed Line", dateOfBirth: "2009-06-01" },
    ]);
    expect(read.headerSkipped).toBe(true);
    expect(read.blankSkipped).toBe(1);
    expect(read.conversions).toEqual([
      { rowNumber: 1, typed: "14/05/2009", sent: "2009-05-14" },
      { rowNumber: 2, typed: "4-5-2009", sent: "2009-05-04" },
      { rowNumber: 4, typed: "14-May-2009", sent: "2009-05-14" },
      { rowNumber: 5, typed: "01.06.2009", sent: "2009-06-01" },
    ]);
  });

  it("places each row where it stands in the text, past skipped lines", () => {
    const read = readPastedRoster(sheet);
    const line = (row: number) =>
      sheet.slice(read.ranges[row - 1]!.start, read.ranges[row - 1]!.end);
    expect(line(1)).toBe("1\tअनुष्का पवार\t14/05/2009");
    expect(line(3)).toBe('3\t"Kale\nOm"\t2009-01-09');
    expect(line(5)).toBe("5, Typed Line, 01.06.2009");
    expect(read.ranges[5]).toBeUndefined();
  });

  it.each([
    ["a comma-separated heading", true, "Roll, Name, DOB\n1, Om Kale, 2009-01-01"],
    ["a Marathi heading", true, "हजेरी क्रमांक\tनाव\tजन्मतारीख\n1\tओम काळे\t01/01/2009"],
    ["a first row that is a student", false, "1, Om Kale, 2009-01-01\nRoll, Name, DOB"],
    ["a name holding a heading word", false, "ab, Ronald Name, 2009-01-01\n2, Om, 2009-01-01"],
  ])("takes %s as a heading: %s", (_case, skipped, text) => {
    const read = readPastedRoster(text);
    expect(read.headerSkipped).toBe(skipped);
    expect(read.rows).toHaveLength(skipped ? 1 : 2);
  });

  it.each([
    [
      "a title merged across the columns",
      "Class XI-A register\t\t\nRoll No\tName\tDate of birth\n1\tOm Kale\t01/10/2009",
      2,
      1,
    ],
    [
      "two title lines and an empty row",
      "Sharada Junior College\nClass XI-A, 2026-27\n\nRoll,Name,DOB\n1,Om Kale,2009-10-01",
      4,
      2,
    ],
    [
      "a one-cell title with a heading word",
      "Student names\nRoll No\tName\tDate of birth\n1\tOm Kale\t01/10/2009",
      2,
      1,
    ],
  ])("finds the headings below %s and says which line it took", (_case, text, line, titles) => {
    const read = readPastedRoster(text);
    expect(read).toMatchObject({ headerSkipped: true, headerLine: line, titleSkipped: titles });
    expect(read.rows).toEqual([
      { rollNumber: 1, displayName: "Om Kale", dateOfBirth: "2009-10-01" },
    ]);
  });

  it.each([
    [
      "a student above the headings",
      "1, Om Kale, 2009-10-01\nRoll, Name, DOB\n2, Sai, 2009-01-01",
      3,
    ],
    [
      "headings further down than titles are looked for",
      [
        ...Array.from({ length: 10 }, (_, i) => `Note ${i + 1}`),
        "Roll,Name,DOB",
        "1,Om,2009-01-01",
      ].join("\n"),
      12,
    ],
  ])("reads every line as a row when %s", (_case, text, rows) => {
    const read = readPastedRoster(text);
    expect(read.titleSkipped).toBe(0);
    expect(read.rows).toHaveLength(rows);
  });

  it("says which pivot read a two-digit year", () => {
    expect(readPastedRoster("1,Om,1-Oct-09\n2,Sai,1-Oct-2009", 2026).twoDigitPivot).toBe(26);
    expect(readPastedRoster("1,Om,01/10/2009", 2026).twoDigitPivot).toBeNull();
  });

  it("reads 500 pasted rows in order", () => {
    const text = [
      "Roll\tName\tDOB",
      ...Array.from(
        { length: 500 },
        (_, i) => `${i + 1}\tविद्यार्थी ${i + 1}\t0${(i % 9) + 1}/06/2009`,
      ),
    ].join("\r\n");
    const read = readPastedRoster(text);
    expect(read.rows).toHaveLength(500);
    expect(read.rows[499]).toEqual({
      rollNumber: 500,
      displayName: "विद्यार्थी 500",
      dateOfBirth: "2009-06-05",
    });
  });
});
