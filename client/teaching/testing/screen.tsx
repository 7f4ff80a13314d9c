import { render } from "@testing-library/react";
import type { ComponentType } from "react";
import type { AppDeps } from "../../core/boot/appDeps";
import { ServicesProvider } from "../../core/boot/ServicesProvider";
import { MemberProvider, type Member } from "../../core/frame/member";
import type { ScreenProps } from "../../core/frame/RouteScreen";
import type { Route } from "../../core/frame/routes";
import { I18nProvider } from "../../core/i18n/I18nProvider";
import { ok } from "../../core/result";
import { demoApi, type DemoApi } from "./demoApi";

export const DEMO_TEACHER: Member = {
  membershipId: "mem_tch_1",
  schoolId: "sch_demo",
  schoolName: "Sahyadri Junior College",
  role: "teacher",
  capabilities: ["content.author", "content.review", "content.publish", "grades.release"],
};

/**
 * A teaching screen over the real service layer and a fresh demo school, as the sample teacher
 * (with other capabilities when given). Navigation is recorded, not followed.
 */
export async function renderTeachingScreen(
  Screen: ComponentType<ScreenProps>,
  params: Route["params"],
  options: { capabilities?: readonly string[]; demo?: DemoApi } = {},
) {
  const demo = options.demo ?? (await demoApi("teacher"));
  const capabilities = options.capabilities ?? DEMO_TEACHER.capabilities;
  demo.ws.world.membership(DEMO_TEACHER.membershipId)!.capabilities = [...capabilities];
  const member = { ...DEMO_TEACHER, capabilities };
  const navigate = vi.fn();
  const files = {
    saveText: vi.fn(async (f: { suggestedName: string }) =>
      ok({ saved: true, name: f.suggestedName }),
    ),
  };
  const shell = { openWeb: vi.fn(async () => undefined) };
  const deps = { api: demo.api, files, shell, now: () => Date.now() } as unknown as AppDeps;
  const view = render(
    <I18nProvider initialLocale="en">
      <ServicesProvider deps={deps}>
        <MemberProvider member={member}>
          <Screen route={{ name: "test", params }} navigate={navigate} />
        </MemberProvider>
      </ServicesProvider>
    </I18nProvider>,
  );
  return { ...view, demo, navigate, files, shell };
}
