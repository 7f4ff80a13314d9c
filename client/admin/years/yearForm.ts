/** A new year can be sent: a label of 4 to 20 characters, a start, and an end after the start. */
export function yearFormValid(label: string, startsOn: string, endsOn: string): boolean {
  const length = Array.from(label.trim()).length;
  // Dates compare as YYYY-MM-DD text; an empty end is never later.
  return length >= 4 && length <= 20 && startsOn !== "" && endsOn > startsOn;
}

/** A calendar date as an instant at midnight in India, for the date formatter. */
export function indiaMidnight(date: string): number {
  return Date.parse(`${date}T00:00:00+05:30`);
}
