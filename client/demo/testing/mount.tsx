import { render } from "@testing-library/react";
import type { ReactElement } from "react";
import type { AppDeps } from "../../core/boot/appDeps";
import { ServicesProvider } from "../../core/boot/ServicesProvider";
import { MemberProvider, type Member } from "../../core/frame/member";
import { I18nProvider } from "../../core/i18n/I18nProvider";
import type { Locale } from "../../core/i18n/locale";
import type { Persona } from "../index";
import { demoApi, type DemoApi } from "./demoApi";

export interface Mounted extends DemoApi {
  member: Member;
  opened: string[];
}

/** Renders a teaching screen over a fresh demo school, signed in as one of its personas. */
export async function mountOnDemo(
  ui: (demo: DemoApi) => ReactElement,
  options: {
    persona?: Persona;
    locale?: Locale;
    now?: () => number;
    // Changes the school before the persona's membership is read.
    prepare?: (demo: DemoApi) => void;
    // Further parts of the container the screen uses (files, images, media).
    deps?: (demo: DemoApi) => Partial<AppDeps>;
  } = {},
): Promise<Mounted> {
  const demo = await demoApi(options.persona ?? "teacher");
  options.prepare?.(demo);
  const me = await demo.api.session.me();
  if (!me.ok) throw new Error("the demo persona did not sign in");
  const m = me.value.memberships[0]!;
  const member: Member = {
    membershipId: m.membershipId,
    schoolId: m.schoolId,
    schoolName: m.schoolName,
    role: m.role,
    capabilities: m.capabilities,
  };
  const opened: string[] = [];
  const deps = {
    api: demo.api,
    now: options.now ?? Date.now,
    shell: { openWeb: async (path: string) => void opened.push(path) },
    ...options.deps?.(demo),
  } as unknown as AppDeps;
  render(
    <I18nProvider initialLocale={options.locale ?? "en"}>
      <ServicesProvider deps={deps}>
        <MemberProvider member={member}>{ui(demo)}</MemberProvider>
      </ServicesProvider>
    </I18nProvider>,
  );
  return { ...demo, member, opened };
}
