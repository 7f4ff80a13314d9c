import type { Api } from "../../core/service";

/** The service groups the library and import screens use. */
export type LibraryApi = Pick<Api, "teacherAuthoring" | "teacherLibrary" | "teacherImports">;
