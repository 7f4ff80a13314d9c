// Text limits the service enforces and the forms mirror, so a form never sends what is refused.

/** A reason given for an administrative change: consent, privacy, roles, capabilities, status. */
export const REASON_MAX = 500;
/** A member's status change needs a few characters of reason. */
export const STATUS_REASON_MIN = 3;

export const TEST_TITLE_MAX = 120;
export const TEST_INSTRUCTIONS_MAX = 2000;
export const PAPER_TITLE_MAX = 200;

export const PRACTICAL_OBSERVATION_MAX = 2000;
/** Correcting a released practical mark. */
export const PRACTICAL_REASON_MIN = 5;

export const JOURNAL_REASON_MAX = 1000;
/** Asking for changes to a journal entry. */
export const JOURNAL_CHANGES_REASON_MIN = 3;
