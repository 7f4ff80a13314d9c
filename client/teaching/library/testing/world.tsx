import { render } from "@testing-library/react";
import type { ReactElement } from "react";
import { MemberProvider, type Member } from "../../../core/frame/member";
import type { Route } from "../../../core/frame/routes";
import { I18nProvider } from "../../../core/i18n/I18nProvider";
import type { Locale } from "../../../core/i18n/locale";
import { bankHarness } from "../../../demo/bank/testing";

export const MEERA: Member = {
  membershipId: "mem_tch_1",
  schoolId: "sch_demo",
  schoolName: "Sahyadri Junior College, Pune",
  role: "teacher",
  capabilities: ["content.author", "content.review", "content.publish", "grades.release"],
};

export const ROHAN: Member = {
  membershipId: "mem_tch_2",
  schoolId: "sch_demo",
  schoolName: "Sahyadri Junior College, Pune",
  role: "teacher",
  capabilities: ["grades.release"],
};

/** A demo school answered through the real service layer, and a place to render screens. */
export function libraryWorld() {
  const harness = bankHarness();
  const routes: Route[] = [];
  return {
    ...harness,
    routes,
    navigate: (route: Route) => void routes.push(route),
    render(ui: ReactElement, member: Member = MEERA, locale: Locale = "en") {
      return render(
        <I18nProvider initialLocale={locale}>
          <MemberProvider member={member}>{ui}</MemberProvider>
        </I18nProvider>,
      );
    },
  };
}
