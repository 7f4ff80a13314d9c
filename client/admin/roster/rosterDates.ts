// Dates of birth as offices write them. The service takes YYYY-MM-DD; Indian registers and
// spreadsheets write the day first (14/05/2009, 14-05-2009, 14.05.2009, 14-May-2009), and a
// spreadsheet saving a date cell as CSV writes what the cell shows, often 1-Oct-09.

const MONTHS = [
  "january",
  "february",
  "march",
  "april",
  "may",
  "june",
  "july",
  "august",
  "september",
  "october",
  "november",
  "december",
];

const ISO = /^\d{4}-\d{2}-\d{2}$/;
const DAY_FIRST = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})$/;
const YEAR_FIRST = /^(\d{4})[/.-](\d{1,2})[/.-](\d{1,2})$/;
const MONTH_NAMED = /^(\d{1,2})[\s/.-]+([a-z]{3,9})\.?[\s/.,-]+(\d{4}|\d{2})$/iu;

/**
 * The last two-digit year read as 20xx in a given year; later ones are 19xx. Students at school
 * now were born this century and never after this year, so "09" is 2009 and "26" in 2026 is
 * 2026, while "98" can only be an older record's 1998.
 */
export const twoDigitYearPivot = (thisYear: number) => thisYear % 100;

function fullYear(digits: string, thisYear: number): number {
  const year = Number(digits);
  if (digits.length === 4) return year;
  return year <= twoDigitYearPivot(thisYear) ? 2000 + year : 1900 + year;
}

/** Whether a date, written as above, gives its year in two digits. */
export const hasTwoDigitYear = (typed: string) => MONTH_NAMED.exec(typed.trim())?.[3]?.length === 2;

const pad = (n: number) => String(n).padStart(2, "0");

// A day that exists in that month and year; an impossible one is left for the service to refuse.
function calendarDate(year: number, month: number, day: number): string | null {
  if (month < 1 || month > 12 || day < 1) return null;
  const last = new Date(Date.UTC(year, month, 0)).getUTCDate();
  return day > last ? null : `${year}-${pad(month)}-${pad(day)}`;
}

// A month's full name or its first three letters, in any letter case ("Sept" too).
function monthNumber(name: string): number | null {
  const lower = name.toLowerCase();
  const index = MONTHS.findIndex(
    (month) =>
      lower === month || lower === month.slice(0, 3) || (lower === "sept" && month === "september"),
  );
  return index < 0 ? null : index + 1;
}

/**
 * A date of birth written another way than YYYY-MM-DD, as YYYY-MM-DD; null when it is already in
 * that form, empty, or no real date (those are sent as typed, for the service to judge). A
 * two-digit year, only taken with a month's name, is read in `thisYear` by the pivot above.
 */
export function convertedDate(typed: string, thisYear = new Date().getFullYear()): string | null {
  const text = typed.trim();
  if (text === "" || ISO.test(text)) return null;
  let match = DAY_FIRST.exec(text);
  if (match) return calendarDate(Number(match[3]), Number(match[2]), Number(match[1]));
  match = YEAR_FIRST.exec(text);
  if (match) return calendarDate(Number(match[1]), Number(match[2]), Number(match[3]));
  match = MONTH_NAMED.exec(text);
  if (match) {
    const month = monthNumber(match[2]!);
    return month === null
      ? null
      : calendarDate(fullYear(match[3]!, thisYear), month, Number(match[1]));
  }
  return null;
}

/** Whether a cell holds a date in one of the forms above, real or not. */
export function looksLikeDate(cell: string): boolean {
  const text = cell.trim();
  return [ISO, DAY_FIRST, YEAR_FIRST, MONTH_NAMED].some((form) => form.test(text));
}
