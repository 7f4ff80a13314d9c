import type { PlainRouteName } from "../../core/frame/routes";
import type { MessageKey } from "../../core/i18n/catalog";

/** A button on the teacher home that opens a teaching route. */
export interface HomeShortcut {
  testId: string;
  labelKey: MessageKey;
  route: PlainRouteName;
  // Shown only to members who author content or administer the school.
  authoring: boolean;
}

// The home's buttons in order; each teaching area adds its own entry points here.
export const HOME_SHORTCUTS: readonly HomeShortcut[] = [
  {
    testId: "home-new-question",
    labelKey: "desktop.frame.route.newQuestion",
    route: "newQuestion",
    authoring: true,
  },
  {
    testId: "home-question-bank",
    labelKey: "mobile.teacher.author.bank",
    route: "questions",
    authoring: false,
  },
  {
    testId: "home-library",
    labelKey: "desktop.teacher.nav.library",
    route: "library",
    authoring: true,
  },
  {
    testId: "home-schedule-test",
    labelKey: "desktop.teacher.tests.newTitle",
    route: "tests",
    authoring: true,
  },
  {
    testId: "home-announce",
    labelKey: "desktop.announce.title",
    route: "announce",
    authoring: false,
  },
];
